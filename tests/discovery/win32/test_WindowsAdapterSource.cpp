// The Windows adapter inventory over a fake adapter list and a network adapter class key of the
// test's own under the current user.

#include "FakeNetwork.h"
#include "platform/net/win32/WindowsAdapterSource.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

const char* const kWired = "{11111111-1111-1111-1111-111111111111}";
const char* const kWireless = "{22222222-2222-2222-2222-222222222222}";
const char* const kVirtual = "{33333333-3333-3333-3333-333333333333}";

ListedAdapter Listed(const char* guid, const char* description, const char16_t* friendlyName, const char* address) {
    ListedAdapter listed{MakeNetAdapter(guid, {{address, "255.255.255.0"}}), friendlyName};
    listed.Adapter.Description = description;
    return listed;
}

std::vector<ListedAdapter> ThreeAdapters() {
    return {Listed(kVirtual, "Virtual switch", u"vEthernet", "172.20.0.1"),
            Listed(kWireless, "Wireless LAN adapter", u"Wi-Fi", "192.168.1.20"),
            Listed(kWired, "Gigabit Ethernet", u"Ethernet", "192.168.1.10")};
}

// A class key of the test's own, removed again at the end.
class ClassKeyFixture : public testing::Test {
protected:
    void SetUp() override {
        m_path = u"Software\\Quellmark tests\\" + Number(GetCurrentProcessId()) + u"\\Class";
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide(m_path));
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide(u"Software\\Quellmark tests\\" + Number(GetCurrentProcessId())));
    }

    // Adds the subkey NAME with the values given (an id of nullptr or a characteristics of -1 is left out).
    void AddKey(const char16_t* name, const wchar_t* instanceId, long long characteristics) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide(m_path + u"\\" + name), 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        if (instanceId)
            RegSetValueExW(key, L"NetCfgInstanceId", 0, REG_SZ, reinterpret_cast<const BYTE*>(instanceId),
                           static_cast<DWORD>((wcslen(instanceId) + 1) * sizeof(wchar_t)));
        if (characteristics >= 0) {
            const DWORD value = static_cast<DWORD>(characteristics);
            RegSetValueExW(key, L"Characteristics", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        }
        RegCloseKey(key);
    }

    WindowsAdapterSource Source(std::vector<std::string> interfaces = {}) {
        WindowsAdapterSource::Options options;
        options.Interfaces = std::move(interfaces);
        options.ListAdapters = ThreeAdapters;
        options.ClassKeyPath = m_path;
        options.ClassKeyUnderCurrentUser = true;
        return WindowsAdapterSource(options);
    }

    static std::vector<std::string> Names(const std::vector<NetAdapter>& adapters) {
        std::vector<std::string> names;
        for (const NetAdapter& adapter : adapters)
            names.push_back(adapter.Name);
        return names;
    }

private:
    static std::u16string Number(unsigned long value) {
        std::u16string text;
        for (const char c : std::to_string(value))
            text.push_back(static_cast<char16_t>(c));
        return text;
    }
    static const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

    std::u16string m_path;
};

TEST_F(ClassKeyFixture, KeepsThePhysicalAdaptersInListOrder) {
    AddKey(u"0000", L"{33333333-3333-3333-3333-333333333333}", 0x1); // virtual: no NCF_PHYSICAL
    AddKey(u"0003", L"{11111111-1111-1111-1111-111111111111}", 0x84);
    // Behind a gap in the numbering, and written in lower case: still the wireless adapter.
    AddKey(u"0007", L"{22222222-2222-2222-2222-222222222222}", 0x4);
    AddKey(u"Properties", nullptr, -1);
    EXPECT_EQ(Names(Source().ListAdapters()), (std::vector<std::string>{kWireless, kWired}));
}

TEST_F(ClassKeyFixture, KeyWithoutIdOrCharacteristicsMarksNothingPhysical) {
    AddKey(u"0000", nullptr, 0x4);
    AddKey(u"0001", L"{11111111-1111-1111-1111-111111111111}", -1);
    AddKey(u"0002", L"{aaaaaaaa-2222-2222-2222-222222222222}", 0x4); // no adapter of the list
    EXPECT_TRUE(Source().ListAdapters().empty());
}

TEST_F(ClassKeyFixture, WithoutTheClassKeyNoAdapterIsPhysical) {
    EXPECT_TRUE(Source().ListAdapters().empty());
    EXPECT_TRUE(Source().MissingInterfaces().empty());
}

TEST_F(ClassKeyFixture, ExplicitNamesMatchGuidDescriptionOrFriendlyNameInTheirOrder) {
    // No class key at all: the physical test is skipped for named adapters.
    WindowsAdapterSource source = Source({"Ethernet", kVirtual, "Wireless LAN adapter", "Gigabit Ethernet", "Nope"});
    EXPECT_EQ(Names(source.ListAdapters()), (std::vector<std::string>{kWired, kVirtual, kWireless}));
    EXPECT_EQ(source.MissingInterfaces(), (std::vector<std::string>{"Nope"}));
    // Names are compared as they are written.
    EXPECT_EQ(Source({"ethernet"}).MissingInterfaces(), (std::vector<std::string>{"ethernet"}));
}

TEST(WindowsAdapterSource, SystemListGivesEveryAdapterAnAddress) {
    for (const ListedAdapter& listed : ListSystemAdapters()) {
        EXPECT_FALSE(listed.Adapter.Name.empty());
        ASSERT_FALSE(listed.Adapter.Addresses.empty()) << listed.Adapter.Name;
        EXPECT_FALSE(listed.Adapter.Addresses.front().Address.empty());
    }
}

} // namespace
