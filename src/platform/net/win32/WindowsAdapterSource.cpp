/*
 * Builds the Windows adapter list in two steps. ListSystemAdapters reads GetAdaptersInfo and pairs
 * each entry with a friendly name from GetAdaptersAddresses, matched by GUID text. ListAdapters
 * then filters that list, either by the names given or by the GUIDs that PhysicalAdapterIds reads
 * from the registry class key. RegistryKey owns one open key and returns empty or zero on any
 * failed read. The list function and the class key both come from Options, so every step can run
 * on test data.
 */
#include "platform/net/win32/WindowsAdapterSource.h"

#include "platform/net/AnsiText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

namespace {

constexpr DWORD kPhysicalAdapter = 0x4; // NCF_PHYSICAL
// The size of the value buffer a "NetCfgInstanceId" is read into; a longer value names no adapter.
constexpr DWORD kValueBufferBytes = 510;

// Relies on wchar_t being 16 bits on Windows, so char16_t text passes to the wide API unchanged.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Only ASCII letters change, which is enough for GUID text; both sides of the physical-adapter
// comparison are put in this form.
std::u16string Upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return text;
}

class RegistryKey {
public:
    // A key that cannot be opened leaves m_key null; the bool test reports this and the destructor
    // skips closing it.
    RegistryKey(HKEY parent, const wchar_t* path) {
        if (RegOpenKeyExW(parent, path, 0, KEY_READ, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~RegistryKey() {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    explicit operator bool() const { return m_key != nullptr; }
    HKEY Get() const { return m_key; }

    // The names of the subkeys, in the registry's order.
    std::vector<std::u16string> SubkeyNames() const {
        std::vector<std::u16string> names;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD length = 256;
            const LONG status = RegEnumKeyExW(m_key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            // A name longer than the 255-character buffer is skipped and the next index is read;
            // any other status, including the end of the list, stops the loop.
            if (status == ERROR_MORE_DATA)
                continue;
            if (status != ERROR_SUCCESS)
                break;
            names.emplace_back(reinterpret_cast<const char16_t*>(name), length);
        }
        return names;
    }

    // A text value of at most the value buffer's size; empty when it is missing or too long.
    std::u16string Text(const wchar_t* name) const {
        // The extra zeroed element and the wcsnlen bounded by the returned size keep a value
        // without a terminator from running past its data. A value over kValueBufferBytes fails
        // the query and gives empty.
        wchar_t value[kValueBufferBytes / sizeof(wchar_t) + 1] = {};
        DWORD size = kValueBufferBytes;
        DWORD type = 0;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return {};
        return std::u16string(reinterpret_cast<const char16_t*>(value),
                              wcsnlen(value, size / sizeof(wchar_t)));
    }

    // A 32-bit number; 0 when it is missing or of another type.
    DWORD Number(const wchar_t* name) const {
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = 0;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return 0;
        return value;
    }

private:
    HKEY m_key = nullptr;
};

// Adapter entries are the subkeys named by exactly four digits, such as "0007"; all other subkey
// names are skipped.
bool IsClassSubkeyName(const std::u16string& name) {
    return name.size() == 4 && std::all_of(name.begin(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The friendly names by adapter GUID (GetAdaptersAddresses); empty when they cannot be had.
std::vector<std::pair<std::string, std::u16string>> FriendlyNames() {
    std::vector<std::pair<std::string, std::u16string>> names;
    ULONG size = 16 * 1024;
    std::unique_ptr<BYTE[]> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // The buffer starts at 16 KiB. On ERROR_BUFFER_OVERFLOW the call has written the needed size
    // into size, and up to three tries cover a list that grows between them.
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer = std::make_unique<BYTE[]>(size);
        status = GetAdaptersAddresses(AF_INET,
                                      GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                      nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    }
    if (status != NO_ERROR)
        return names;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()); a; a = a->Next) {
        // Entries lacking either name are left out, so such an adapter later has no friendly name.
        if (a->AdapterName && a->FriendlyName)
            names.emplace_back(a->AdapterName, reinterpret_cast<const char16_t*>(a->FriendlyName));
    }
    return names;
}

std::string Text(const char* text) {
    // The length is capped at 256 bytes, so a text is cut there when no terminator comes first.
    return std::string(text, strnlen(text, 256));
}

} // namespace

std::vector<ListedAdapter> ListSystemAdapters() {
    std::vector<ListedAdapter> adapters;
    // First the size of the list, then the list itself; the list may grow in between.
    ULONG size = 0;
    // The first call, with no buffer, only reports the size. When it does not ask for more, buffer
    // stays null and the list is returned empty.
    ULONG status = GetAdaptersInfo(nullptr, &size);
    std::unique_ptr<BYTE[]> buffer;
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW && size > 0; ++attempt) {
        buffer = std::make_unique<BYTE[]>(size);
        status = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size);
    }
    if (status != ERROR_SUCCESS || !buffer)
        return adapters;
    const auto friendly = FriendlyNames();
    for (auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()); info; info = info->Next) {
        ListedAdapter listed;
        NetAdapter& adapter = listed.Adapter;
        adapter.Name = Text(info->AdapterName);
        adapter.Description = Text(info->Description);
        adapter.Gateway = Text(info->GatewayList.IpAddress.String);
        // At most as many bytes as PhysicalAddress holds are copied.
        std::copy_n(info->Address, std::min<std::size_t>(info->AddressLength, adapter.PhysicalAddress.size()),
                    adapter.PhysicalAddress.begin());
        for (const IP_ADDR_STRING* address = &info->IpAddressList; address; address = address->Next) {
            std::string text = Text(address->IpAddress.String);
            std::string mask = Text(address->IpMask.String);
            adapter.Addresses.push_back({text.empty() ? "0.0.0.0" : text, mask.empty() ? "0.0.0.0" : mask});
        }
        for (const auto& [guid, name] : friendly) {
            // GUIDs are compared as exact text; when several entries match, the last one's name
            // stays.
            if (guid == adapter.Name)
                listed.FriendlyName = name;
        }
        adapters.push_back(std::move(listed));
    }
    return adapters;
}

WindowsAdapterSource::WindowsAdapterSource() : WindowsAdapterSource(Options{}) {}

namespace {

WindowsAdapterSource::Options NamedInterfaces(std::vector<std::string> interfaces) {
    WindowsAdapterSource::Options options;
    options.Interfaces = std::move(interfaces);
    return options;
}

} // namespace

WindowsAdapterSource::WindowsAdapterSource(std::vector<std::string> interfaces) : WindowsAdapterSource(NamedInterfaces(std::move(interfaces))) {}

WindowsAdapterSource::WindowsAdapterSource(Options options) : m_options(std::move(options)) {
    // An empty function means the real system list.
    if (!m_options.ListAdapters)
        m_options.ListAdapters = ListSystemAdapters;
}

namespace {

bool Matches(const ListedAdapter& listed, const std::u16string& name) {
    // The name and description are widened from the ANSI code page to compare with the wanted
    // UTF-16 name. An empty friendly name is skipped, so an empty wanted name cannot match through
    // it.
    return AnsiToUtf16(listed.Adapter.Name) == name || AnsiToUtf16(listed.Adapter.Description) == name ||
           (!listed.FriendlyName.empty() && listed.FriendlyName == name);
}

} // namespace

std::vector<NetAdapter> WindowsAdapterSource::ListAdapters() {
    std::vector<ListedAdapter> listed = m_options.ListAdapters();
    std::vector<NetAdapter> adapters;
    if (!m_options.Interfaces.empty()) {
        // A name given twice, or two names of one adapter, is one adapter: probing it twice would
        // only fail the second bind.
        std::vector<const ListedAdapter*> taken;
        for (const std::string& name : m_options.Interfaces) {
            const std::u16string wanted = AnsiToUtf16(name);
            for (const ListedAdapter& candidate : listed) {
                // Each name takes the first matching adapter not yet taken, compared by its
                // address in listed. For example, "Ethernet" and that adapter's GUID yield it
                // once; the second name then goes on to any other match, or adds nothing.
                if (Matches(candidate, wanted) && std::find(taken.begin(), taken.end(), &candidate) == taken.end()) {
                    taken.push_back(&candidate);
                    adapters.push_back(candidate.Adapter);
                    break;
                }
            }
        }
        return adapters;
    }
    const std::vector<std::u16string> physical = PhysicalAdapterIds();
    for (const ListedAdapter& candidate : listed) {
        // The GUID is upper-cased to match PhysicalAdapterIds' form, and the result keeps the
        // system list's order.
        const std::u16string id = Upper(AnsiToUtf16(candidate.Adapter.Name));
        if (std::find(physical.begin(), physical.end(), id) != physical.end())
            adapters.push_back(candidate.Adapter);
    }
    return adapters;
}

std::vector<std::string> WindowsAdapterSource::MissingInterfaces() const {
    std::vector<std::string> missing;
    if (m_options.Interfaces.empty())
        return missing;
    // The list is fetched again, so it may differ from the one a previous ListAdapters call used.
    // A name counts as missing only when no adapter matches it, so a duplicate name is not
    // reported.
    const std::vector<ListedAdapter> listed = m_options.ListAdapters();
    for (const std::string& name : m_options.Interfaces) {
        const std::u16string wanted = AnsiToUtf16(name);
        if (std::none_of(listed.begin(), listed.end(), [&](const ListedAdapter& a) { return Matches(a, wanted); }))
            missing.push_back(name);
    }
    return missing;
}

std::vector<std::u16string> WindowsAdapterSource::PhysicalAdapterIds() const {
    std::vector<std::u16string> ids;
    // Tests point this at a key of their own under the current user; otherwise the local machine's
    // class key is read.
    const RegistryKey classKey(m_options.ClassKeyUnderCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                               Wide(m_options.ClassKeyPath));
    if (!classKey)
        return ids;
    for (const std::u16string& name : classKey.SubkeyNames()) {
        if (!IsClassSubkeyName(name))
            continue;
        const RegistryKey adapterKey(classKey.Get(), Wide(name));
        if (!adapterKey)
            continue;
        const std::u16string id = adapterKey.Text(L"NetCfgInstanceId");
        // Subkeys without an id, or without the physical bit, are left out.
        if (!id.empty() && (adapterKey.Number(L"Characteristics") & kPhysicalAdapter))
            ids.push_back(Upper(id));
    }
    return ids;
}
