#include "window.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr wchar_t className[] = L"ombrelquazit";
constexpr DWORD windowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int iconResource = 1;
// While the user drags the window or holds its system menu open, the system
// runs a message loop of its own and the pass loop waits; a timer keeps the
// picture and the keyboard going meanwhile.
constexpr UINT_PTR modalPassTimer = 1;
constexpr UINT passMilliseconds = 10;

std::string systemError(const char* what) {
    const DWORD code = GetLastError();
    std::string text = what;
    // Without a display, Wine's window calls fail without setting an error.
    if (code == 0) return text + " (the system gave no reason)";
    wchar_t* message = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    text += " (error " + std::to_string(code);
    if (length > 0) {
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), utf8.data(), bytes, nullptr, nullptr);
        while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) utf8.pop_back();
        text += ": " + utf8;
    }
    if (message != nullptr) LocalFree(message);
    return text + ")";
}

void paintWhole(Win32Window& window, HDC target) {
    BitBlt(target, 0, 0, canvasWidth, canvasHeight, window.pictureDc, 0, 0, SRCCOPY);
}

void noteKey(Win32Window& window, WPARAM wParam, LPARAM lParam, bool down) {
    noteKeyMessage(window.keys, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam), down);
}

void runModalPass(Win32Window& window) {
    presentChangedRows(window);
    sampleKeyboard(window);
}

// The program has one window, made and served by the pass thread alone.
Win32Window* programWindow = nullptr;

LRESULT CALLBACK windowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window* window = programWindow;
    if (window == nullptr || window->pictureDc == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
    switch (message) {
    case WM_CLOSE:
        // The close box and Alt+F4 end nothing: only Esc ends the program.
        return 0;
    // The system keys (with Alt, and F10) are not handed on: the system
    // would open the window's menu from the keyboard on a lone Alt or F10,
    // and the menu would take the keys that follow, Esc among them.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        noteKey(*window, wParam, lParam, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        noteKey(*window, wParam, lParam, false);
        return 0;
    case WM_ACTIVATE:
        noteActivationChange(window->keys);
        break;
    case WM_ERASEBKGND:
        return 1; // the picture covers the whole client area
    case WM_PAINT: {
        // Uncovered or restored (which leaves the whole client area to
        // paint): the whole picture, not only what changed.
        PAINTSTRUCT paint;
        HDC target = BeginPaint(handle, &paint);
        paintWhole(*window, target);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        SetTimer(handle, modalPassTimer, passMilliseconds, nullptr);
        break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        KillTimer(handle, modalPassTimer);
        break;
    case WM_TIMER:
        if (wParam == modalPassTimer) runModalPass(*window);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

bool registerClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(iconResource));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconResource), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = className;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The client area is centred on the primary monitor's work area, as the X11
// program centres its own; the frame grows around it, and is kept from
// leaving the work area at the top or left, so its caption can be reached.
RECT centredFrame() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    RECT frame{0, 0, canvasWidth, canvasHeight};
    AdjustWindowRectEx(&frame, windowStyle, FALSE, 0);
    const LONG clientX = work.left + (work.right - work.left - canvasWidth) / 2;
    const LONG clientY = work.top + (work.bottom - work.top - canvasHeight) / 2;
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    const LONG x = std::max(work.left, clientX + frame.left);
    const LONG y = std::max(work.top, clientY + frame.top);
    return RECT{x, y, x + width, y + height};
}

bool createPicture(Win32Window& window) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = canvasWidth;
    format.bmiHeader.biHeight = -canvasHeight; // top-down, like the canvas
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    window.picture = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (window.picture == nullptr) return false;
    window.pixels = static_cast<std::uint32_t*>(bits);
    std::memset(window.pixels, 0, static_cast<std::size_t>(canvasWidth) * canvasHeight * 4);
    window.pictureDc = CreateCompatibleDC(nullptr);
    if (window.pictureDc == nullptr) return false;
    window.replacedBitmap = SelectObject(window.pictureDc, window.picture);
    return true;
}

} // namespace

std::string openWindow(Win32Window& window, const std::wstring& caption) {
    // The canvas is 640 x 480 pixels of the screen, not of a scaled desktop.
    SetProcessDPIAware();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerClass(instance)) return systemError("cannot register the window class");
    if (!createPicture(window)) return systemError("cannot create the window's picture");
    const RECT frame = centredFrame();
    programWindow = &window;
    window.handle =
        CreateWindowExW(0, className, caption.c_str(), windowStyle, frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window.handle == nullptr) return systemError("cannot create the window");
    ShowWindow(window.handle, SW_SHOWNORMAL);
    SetForegroundWindow(window.handle);
    return {};
}

void closeWindow(Win32Window& window) {
    if (window.handle != nullptr) DestroyWindow(window.handle);
    if (window.pictureDc != nullptr) {
        SelectObject(window.pictureDc, window.replacedBitmap);
        DeleteDC(window.pictureDc);
    }
    if (window.picture != nullptr) DeleteObject(window.picture);
    programWindow = nullptr;
    window = {};
}

int presentChangedRows(Win32Window& window) {
    // GDI may still be reading the picture from the last pass's blits.
    GdiFlush();
    const RowBands changed = takeChangedRows(*window.canvas, window.pixels, canvasWidth);
    if (changed.count == 0) return 0;
    HDC target = GetDC(window.handle);
    for (int i = 0; i < changed.count; ++i) {
        const RowBand band = changed.bands[i];
        BitBlt(target, 0, band.firstRow, canvasWidth, band.rowCount, window.pictureDc, 0, band.firstRow, SRCCOPY);
    }
    ReleaseDC(window.handle, target);
    return changed.count;
}

void handleMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A window minimised by a program's own call can stay the active one and go
// on getting key messages.
void sampleKeyboard(Win32Window& window) {
    sampleKeys(window.keys, GetForegroundWindow() == window.handle && !IsIconic(window.handle), *window.keyHeld);
}
