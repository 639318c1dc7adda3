#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace bw {

/// UTF-8 to Qt's text and back.
inline QString to_qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string from_qt(const QString& text) {
    return text.toStdString();
}

}  // namespace bw
