// The layer's Linux names against the platform's own: the Linux headers are read into a namespace
// of their own first, then <windows.h> comes, and each name of the generated list is looked up in
// both (PLATFORM_NAME spells the name before <windows.h> can turn it into its value).

#include <cstdint>
#include <string>
#include <vector>

namespace linux_names {
#include "platform/base/posix/PlatformNames.h"
#include "platform/base/posix/GdiNames.h"
#include "platform/base/posix/MenuNames.h"
} // namespace linux_names

namespace {

struct Named {
    const char* name;
    std::intptr_t value;
};

template <typename T> std::intptr_t ValueOf(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(value));
    else
        return static_cast<std::intptr_t>(value);
}

#define PLATFORM_NAME(name) {#name, ValueOf(linux_names::name)},
const std::vector<Named> kLinuxValues = {
#include "PlatformNameList.inc"
};
#undef PLATFORM_NAME

} // namespace

#include "platform/base/WinTypes.h"

#include <gtest/gtest.h>

namespace {

#define PLATFORM_NAME(name) {#name, ValueOf(name)},
const std::vector<Named> kWindowsValues = {
#include "PlatformNameList.inc"
};
#undef PLATFORM_NAME

TEST(PlatformNames, EveryConstantHasTheValueWindowsGivesIt) {
    ASSERT_EQ(kLinuxValues.size(), kWindowsValues.size());
    EXPECT_GT(kLinuxValues.size(), 200u);
    for (std::size_t i = 0; i < kLinuxValues.size(); ++i) {
        // Flags and messages are compared as the 32 bits the API passes them in.
        EXPECT_EQ(static_cast<std::uint32_t>(kLinuxValues[i].value), static_cast<std::uint32_t>(kWindowsValues[i].value))
            << kLinuxValues[i].name;
    }
}

TEST(PlatformNames, StructuresHaveTheFieldsAndSizesOfWindows) {
    EXPECT_EQ(sizeof(linux_names::POINT), sizeof(POINT));
    EXPECT_EQ(sizeof(linux_names::SIZE), sizeof(SIZE));
    EXPECT_EQ(sizeof(linux_names::RECT), sizeof(RECT));
    EXPECT_EQ(sizeof(linux_names::LOGFONT), sizeof(LOGFONT));
    EXPECT_EQ(sizeof(linux_names::SCROLLINFO), sizeof(SCROLLINFO));
    EXPECT_EQ(sizeof(linux_names::NMHDR), sizeof(NMHDR));
    EXPECT_EQ(sizeof(linux_names::DRAWITEMSTRUCT), sizeof(DRAWITEMSTRUCT));
    EXPECT_EQ(linux_names::SCROLLINFO{}.cbSize, sizeof(SCROLLINFO));
    EXPECT_EQ(GET_X_LPARAM(MAKEPOINTLPARAM(-3, 40)), -3);
    EXPECT_EQ(GET_Y_LPARAM(MAKEPOINTLPARAM(-3, 40)), 40);
}

} // namespace
