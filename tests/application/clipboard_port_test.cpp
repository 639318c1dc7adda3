/*
 * Checks what a pipeline run reads through its clipboard port for each kind of content the user
 * can copy.
 */
#include "application/pipeline/pipeline.h"
#include "fakes/fake_clipboard.h"
#include "support/app/test_app.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(ClipboardPort, ARunReadsTextPicturesRichTextAndCopiedFiles) {
    TestApp app;
    const auto port = pipeline_ports_from_state(app.state()).clipboard;
    app.clipboard->copy_by_user({.text = "plain", .html = "<b>plain</b>"});
    EXPECT_EQ(port->read_text(), "plain");
    EXPECT_EQ(port->read_html_fragment(), "<b>plain</b>");

    // One pixel needs 1 x 1 x 4 = 4 bytes, just what "abcd" supplies.
    app.clipboard->copy_by_user({.image = ClipboardImage{.width = 1, .height = 1, .rgba = "abcd"}});
    const auto png = port->read_image_png();
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->starts_with("\x89PNG") && png->ends_with("abcd"));
    // Two pixels need 8 bytes and only 4 are given, so no PNG is made.
    app.clipboard->copy_by_user({.image = ClipboardImage{.width = 2, .height = 1, .rgba = "abcd"}});
    EXPECT_FALSE(port->read_image_png()) << "bytes that do not cover the picture";

    // The upper-case extension must still count as text, and the check mark must survive the
    // reading.
    app.clipboard->copy_by_user({.files = {to_text(app.home.write("notes.MD", "# Notes ✓"))}});
    const auto copied = port->read_copied_file();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text, "# Notes ✓");
}

}  // namespace
}  // namespace bw
