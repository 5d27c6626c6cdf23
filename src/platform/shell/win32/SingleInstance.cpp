#include "platform/shell/SingleInstance.h"

#include "platform/base/win32/WideText.h"

#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <string>

namespace {

constexpr wchar_t kListenerClass[] = L"QuellmarkSingleInstance";
// Answer of a first copy that took the request.
constexpr LRESULT kRaised = 1;

// The user's security id as text ("S-1-5-21-..."); empty when the token cannot be read.
std::u16string UserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    std::u16string sid;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        wchar_t* text = nullptr;
        if (::ConvertSidToStringSidW(user->User.Sid, &text)) {
            for (const wchar_t* c = text; *c; ++c) {
                sid.push_back(static_cast<char16_t>(*c));
            }
            ::LocalFree(text);
        }
    }
    ::CloseHandle(token);
    return sid;
}

// Object names take no backslash past the namespace.
std::u16string NameFor(std::u16string_view marker) {
    std::u16string name(marker);
    for (char16_t& c : name) {
        if (c == u'\\') {
            c = u'_';
        }
    }
    return name + u"-" + UserSid();
}

UINT RaiseMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"QuellmarkSingleInstanceRaise");
    return message;
}

void SayProblem(const char* what) {
    std::fprintf(stderr, "quellmark: %s (error %lu)\n", what, static_cast<unsigned long>(::GetLastError()));
}

} // namespace

// The first copy's listener: a message-only window, which no broadcast and no window list shows,
// found by its class and name only.
struct SingleInstanceListener {
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == RaiseMessage() && message != 0) {
            auto* self = reinterpret_cast<SingleInstance*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self && self->m_onRaise) {
                self->m_onRaise();
            }
            return kRaised;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    static HWND Create(const std::u16string& name, SingleInstance* self) {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kListenerClass;
        ::RegisterClassW(&windowClass); // fails harmlessly when registered before
        const HWND window = ::CreateWindowExW(0, kListenerClass, WideText(name).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                              nullptr, instance, nullptr);
        if (window) {
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        return window;
    }
};

SingleInstance::SingleInstance(std::u16string_view marker) : m_name(NameFor(marker)) {}

// Named objects need no directory: the one given is not used.
SingleInstance::SingleInstance(std::u16string_view marker, std::string /*directory*/)
    : m_name(NameFor(marker)) {}

SingleInstance::~SingleInstance() {
    Close();
    if (m_mutex) {
        ::CloseHandle(static_cast<HANDLE>(m_mutex));
    }
}

bool SingleInstance::Claim() {
    if (m_mutex || m_withoutLock) {
        return true;
    }
    const std::wstring name = L"Local\\" + WideText(m_name);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) {
        // Not even a name someone else holds in our session (that would be ERROR_ACCESS_DENIED):
        // better two copies than none, and a name planted by another user never keeps this one
        // from starting.
        SayProblem("no single-instance mutex could be made; running without it");
        m_withoutLock = true;
        return true;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    m_mutex = mutex;
    return true;
}

bool SingleInstance::Listen(std::function<void()> onRaise) {
    m_onRaise = std::move(onRaise);
    if (m_listener) {
        return true;
    }
    if (!m_mutex) {
        return false; // not the first copy, or running without the channel, as Claim said
    }
    m_listener = SingleInstanceListener::Create(m_name, this);
    if (!m_listener) {
        SayProblem("cannot make the single-instance window; a second start will not bring this window forward");
        return false;
    }
    return true;
}

bool SingleInstance::IsListening() const {
    return m_listener != nullptr;
}

void SingleInstance::Close() {
    if (!m_listener) {
        return;
    }
    ::DestroyWindow(static_cast<HWND>(m_listener));
    m_listener = nullptr;
}

bool SingleInstance::RequestRaise(int waitMs) {
    const HWND listener = ::FindWindowExW(HWND_MESSAGE, nullptr, kListenerClass, WideText(m_name).c_str());
    if (!listener) {
        return false;
    }
    // Only the process in the foreground (this one, just started) may hand the foreground on.
    DWORD process = 0;
    ::GetWindowThreadProcessId(listener, &process);
    if (process != 0) {
        ::AllowSetForegroundWindow(process);
    }
    DWORD_PTR answer = 0;
    const LRESULT sent = ::SendMessageTimeoutW(listener, RaiseMessage(), 0, 0, SMTO_ABORTIFHUNG,
                                               static_cast<UINT>(waitMs < 0 ? 0 : waitMs), &answer);
    return sent != 0 && answer == static_cast<DWORD_PTR>(kRaised);
}

std::string SingleInstance::ActivationTokenFromEnvironment() {
    return {};
}

std::vector<std::string> SingleInstance::CandidateDirectories(std::string* /*problem*/) const {
    return {};
}
