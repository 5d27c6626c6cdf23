// The message box's log line, which headless runs and tests get instead of a box.
#include "platform/shell/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MessageBoxWin32, WithTheLogSetABoxIsALineOnStderrAndReturnsAtOnce) {
    _putenv_s("QUELLMARK_MESSAGE_BOX_LOG", "1");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"Gr\u00fc\u00dfe aus 192.0.2.7", u"Quellmark", MB_ICONERROR), IDOK);
    EXPECT_EQ(AfxMessageBox(u"No adapter", MB_ICONWARNING | MB_OKCANCEL), IDOK);
    const std::string lines = ::testing::internal::GetCapturedStderr();
    _putenv_s("QUELLMARK_MESSAGE_BOX_LOG", "");
    EXPECT_EQ(lines, "Quellmark|Gr\xc3\xbc\xc3\x9f" "e aus 192.0.2.7|16\nQuellmark|No adapter|49\n");
}

} // namespace
