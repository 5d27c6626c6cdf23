// Reads a program's window as a Windows screen reader does, from another process: the accessible
// objects (MSAA) from the window's client object down, one a line, indented by depth:
//
//     <role> "<name>" [<description>] {<states>}
//
// then, with --events SECONDS, the focus, name, reorder and live-region WinEvents of that process
// for so long, each with the object it names ("event live-region text "3 devices found""). With
// --click ID the dialog control ID is clicked once the events are being listened to.
//
//     read_accessible.exe TITLE [--events SECONDS] [--click ID]
//
// Output in UTF-8. Exit code 1 when no window has the title.

#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
    if (!text) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    }
    if (length < 0 && !out.empty()) {
        out.pop_back(); // the terminator
    }
    return out;
}

std::string Take(BSTR text) {
    std::string out = text ? Utf8(text, static_cast<int>(::SysStringLen(text))) : std::string();
    ::SysFreeString(text);
    return out;
}

VARIANT Child(long id) {
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::string Describe(IAccessible* object, long id) {
    const VARIANT child = Child(id);
    VARIANT value;
    ::VariantInit(&value);
    std::string line;
    if (SUCCEEDED(object->get_accRole(child, &value)) && value.vt == VT_I4) {
        wchar_t role[64] = {};
        ::GetRoleTextW(static_cast<DWORD>(value.lVal), role, 64);
        line += Utf8(role);
    }
    ::VariantClear(&value);
    BSTR text = nullptr;
    line += " \"" + (SUCCEEDED(object->get_accName(child, &text)) ? Take(text) : std::string()) + "\"";
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(child, &text)) && text) {
        line += " [" + Take(text) + "]";
    }
    if (SUCCEEDED(object->get_accState(child, &value)) && value.vt == VT_I4) {
        std::string states;
        for (DWORD bit = 1; bit && bit <= STATE_SYSTEM_VALID; bit <<= 1) {
            if (static_cast<DWORD>(value.lVal) & bit) {
                wchar_t name[64] = {};
                ::GetStateTextW(bit, name, 64);
                states += (states.empty() ? "" : ", ") + Utf8(name);
            }
        }
        line += " {" + states + "}";
    }
    ::VariantClear(&value);
    return line;
}

IAccessible* ClientOf(HWND window) {
    IAccessible* object = nullptr;
    ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&object));
    return object;
}

void Walk(IAccessible* object, HWND window, int depth) {
    std::printf("%*s%s\n", depth * 2, "", Describe(object, CHILDID_SELF).c_str());
    long count = 0;
    object->get_accChildCount(&count);
    for (long i = 1; i <= count && depth < 8; ++i) {
        IDispatch* dispatch = nullptr;
        const VARIANT child = Child(i);
        if (FAILED(object->get_accChild(child, &dispatch)) || !dispatch) {
            std::printf("%*s%s\n", (depth + 1) * 2, "", Describe(object, i).c_str());
            continue;
        }
        IAccessible* inner = nullptr;
        dispatch->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&inner));
        dispatch->Release();
        if (!inner) {
            continue;
        }
        // A child window is given as its window object: go on with its client object, as readers
        // present it.
        HWND childWindow = nullptr;
        if (SUCCEEDED(::WindowFromAccessibleObject(inner, &childWindow)) && childWindow && childWindow != window) {
            if (IAccessible* client = ClientOf(childWindow)) {
                inner->Release();
                inner = client;
            }
        } else {
            childWindow = window;
        }
        Walk(inner, childWindow, depth + 1);
        inner->Release();
    }
}

const char* EventName(DWORD event) {
    switch (event) {
    case EVENT_OBJECT_FOCUS:
        return "focus";
    case EVENT_OBJECT_NAMECHANGE:
        return "name";
    case EVENT_OBJECT_REORDER:
        return "reorder";
    case EVENT_OBJECT_LIVEREGIONCHANGED:
        return "live-region";
    default:
        return nullptr;
    }
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD) {
    const char* name = EventName(event);
    if (!name) {
        return;
    }
    IAccessible* object = nullptr;
    VARIANT child;
    ::VariantInit(&child);
    if (::AccessibleObjectFromEvent(window, static_cast<DWORD>(objectId), static_cast<DWORD>(childId), &object,
                                    &child) != S_OK ||
        !object) {
        std::printf("event %s (no object)\n", name);
        return;
    }
    std::printf("event %s %s\n", name, Describe(object, child.vt == VT_I4 ? child.lVal : CHILDID_SELF).c_str());
    std::fflush(stdout);
    object->Release();
}

} // namespace

int main() {
    // The arguments as the system has them (UTF-16), not in the ANSI code page.
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_accessible TITLE [--events SECONDS] [--click ID]\n");
        return 2;
    }
    int seconds = 0;
    int click = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::wcscmp(argv[i], L"--events") == 0) {
            seconds = _wtoi(argv[i + 1]);
        } else if (std::wcscmp(argv[i], L"--click") == 0) {
            click = _wtoi(argv[i + 1]);
        }
    }
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HWND window = ::FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "no window \"%s\"\n", Utf8(argv[1]).c_str());
        return 1;
    }
    if (IAccessible* client = ClientOf(window)) {
        Walk(client, window, 0);
        client->Release();
    }
    std::fflush(stdout);
    if (seconds > 0) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, &OnEvent,
                                               process, 0, WINEVENT_OUTOFCONTEXT);
        if (click) {
            ::PostMessageW(::GetDlgItem(window, click), BM_CLICK, 0, 0);
        }
        const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
        while (::GetTickCount64() < end) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::DispatchMessageW(&msg);
            }
        }
        ::UnhookWinEvent(hook);
    }
    ::CoUninitialize();
    return 0;
}
