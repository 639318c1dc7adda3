#include "platform/graphics_adapters.h"

#include "platform/native.h"
#include "platform/windows/win32.h"

#include <dxgi.h>

namespace bw::native {
namespace {

template <class Interface>
struct Released {
    Interface* pointer = nullptr;
    Released() = default;
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released() {
        if (pointer) pointer->Release();
    }
};

/// The adapters that the graphics infrastructure knows, the ones without a display attached included, which
/// a list of displays would miss. Its software renderer is no adapter.
class WindowsGraphicsAdapters final : public GraphicsAdapters {
public:
    Result<std::vector<std::string>> names() override {
        Released<IDXGIFactory1> factory;
        if (const HRESULT made =
                ::CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory.pointer));
            FAILED(made))
            return fail("the graphics infrastructure did not answer: {}",
                        error_text(static_cast<DWORD>(made)));
        std::vector<std::string> names;
        for (UINT index = 0;; ++index) {
            Released<IDXGIAdapter1> adapter;
            if (factory.pointer->EnumAdapters1(index, &adapter.pointer) == DXGI_ERROR_NOT_FOUND) break;
            DXGI_ADAPTER_DESC1 description{};
            if (!adapter.pointer || FAILED(adapter.pointer->GetDesc1(&description))) continue;
            if (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) continue;
            if (auto name = narrow(description.Description); !name.empty()) names.push_back(std::move(name));
        }
        return names;
    }
};

}  // namespace

std::shared_ptr<GraphicsAdapters> make_graphics_adapters() {
    return std::make_shared<WindowsGraphicsAdapters>();
}

}  // namespace bw::native
