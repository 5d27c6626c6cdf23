// The single-instance channel. Every test works in a private directory of its own, removed at the
// end, so no file is left behind and a running program is never met.
#include "platform/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::u16string kMarker = u"QUELLMARK-TEST";

// Serves the event loop until done() or about two seconds have passed.
template <typename Done> void ServeEventsUntil(Done done, int limitMs = 2000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qm-instance-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // Read-only and foreign-owned directories are made writable again so they can go.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir, ignored))
            ::chmod(entry.path().c_str(), 0700);
        fs::remove_all(m_dir, ignored);
    }
    std::string Sub(const char* name, mode_t mode = 0700) {
        const std::string path = m_dir + "/" + name;
        ::mkdir(path.c_str(), mode);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // The directory the first copy chose, with the runtime directory and TMPDIR as given.
    std::string ChosenDirectory(const std::optional<std::string>& runtime, const std::string& temporary) {
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
        ScopedEnv temporaryEnv("TMPDIR", temporary);
        SingleInstance instance(kMarker);
        EXPECT_TRUE(instance.Claim());
        const std::string lock = instance.LockPath();
        return lock.empty() ? std::string() : fs::path(lock).parent_path().string();
    }

    std::string m_dir;
};

bool Raises(SingleInstance& first, SingleInstance& second) {
    int raised = 0;
    first.Listen([&raised] { ++raised; });
    if (!second.RequestRaise(300))
        return false;
    ServeEventsUntil([&raised] { return raised > 0; });
    return raised == 1;
}

} // namespace

TEST_F(SingleInstanceTest, TheFirstCopyRunsAndASecondOneDoesNot) {
    SingleInstance first(kMarker, m_dir);
    EXPECT_TRUE(first.Claim());
    EXPECT_TRUE(first.Claim()); // asking again keeps the lock

    SingleInstance second(kMarker, m_dir);
    EXPECT_FALSE(second.Claim());
    EXPECT_NE(first.LockPath().find(std::to_string(::getuid())), std::string::npos);

    // Other markers are other programs.
    SingleInstance other(u"QUELLMARK-OTHER", m_dir);
    EXPECT_TRUE(other.Claim());
}

TEST_F(SingleInstanceTest, TheLockEndsWithItsHolder) {
    {
        SingleInstance first(kMarker, m_dir);
        ASSERT_TRUE(first.Claim());
    }
    SingleInstance next(kMarker, m_dir);
    EXPECT_TRUE(next.Claim());
}

TEST_F(SingleInstanceTest, ASecondStartBeforeTheWindowIsMarkedRaisesNothing) {
    SingleInstance first(kMarker, m_dir);
    ASSERT_TRUE(first.Claim());

    SingleInstance second(kMarker, m_dir);
    ASSERT_FALSE(second.Claim());
    EXPECT_FALSE(second.RequestRaise(200));
}

TEST_F(SingleInstanceTest, ASecondStartAsksTheFirstToRaiseItsWindow) {
    SingleInstance first(kMarker, m_dir);
    ASSERT_TRUE(first.Claim());
    ASSERT_TRUE(first.Listen([] {}));
    EXPECT_TRUE(first.IsListening());

    // The second copy's request is served by the first copy's event loop; here both live in one
    // process, so the request is sent without waiting for the answer and served afterwards.
    SingleInstance second(kMarker, m_dir);
    ASSERT_FALSE(second.Claim());
    EXPECT_TRUE(Raises(first, second));
    // Again: each request is served on its own connection.
    EXPECT_TRUE(Raises(first, second));
}

TEST_F(SingleInstanceTest, AStaleSocketOfACrashedCopyDoesNotBlockTheNextStart) {
    SingleInstance first(kMarker, m_dir);
    // A socket file nobody serves, as a copy that crashed leaves it: bound, never unlinked.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", first.SocketPath().c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(first.SocketPath()));

    ASSERT_TRUE(first.Claim());
    SingleInstance second(kMarker, m_dir);
    EXPECT_TRUE(Raises(first, second));
}

TEST_F(SingleInstanceTest, OtherTextOnTheChannelRaisesNothing) {
    SingleInstance first(kMarker, m_dir);
    ASSERT_TRUE(first.Claim());
    int raised = 0;
    ASSERT_TRUE(first.Listen([&raised] { ++raised; }));

    const std::string tooLong = "raise " + std::string(SingleInstance::kMaxTokenLength + 1, 'x') + "\n";
    const std::string texts[] = {"hello\n",         "rai",         "raise",          "raise now please\n",
                                 "raise \n",        "raise\tx\n", "raise t\x7f\n", "raise tok\xc3\xa9n\n",
                                 "RAISE\n",         "\n",          "raise token",    tooLong};
    for (const std::string& text : texts) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", first.SocketPath().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        ServeEventsUntil([] { return false; }, 100);
        ::close(fd);
    }
    EXPECT_EQ(raised, 0);
    // The channel still works afterwards.
    SingleInstance second(kMarker, m_dir);
    EXPECT_TRUE(second.RequestRaise(300));
    ServeEventsUntil([&raised] { return raised > 0; });
    EXPECT_EQ(raised, 1);
}

// On Wayland the running copy may bring its window forward only with the launcher's token, which
// the second copy was given: it travels with the request and is the first copy's
// XDG_ACTIVATION_TOKEN while the window is raised, and only then.
TEST_F(SingleInstanceTest, TheSecondCopysActivationTokenIsTheFirstCopysWhileItRaises) {
    struct Case {
        std::optional<std::string> xdgToken;
        std::optional<std::string> startupId;
        std::optional<std::string> seen; // XDG_ACTIVATION_TOKEN while the first copy raises
    };
    const Case cases[] = {
        {"sway-4f2a/b_c.9", std::nullopt, "sway-4f2a/b_c.9"},
        {std::nullopt, "gnome-shell/quellmark/2071-0-host_TIME1234", "gnome-shell/quellmark/2071-0-host_TIME1234"},
        {"from-activation", "from-startup", "from-activation"},
        {"", "from-startup", "from-startup"},
        {"with space", std::nullopt, std::nullopt},
        {std::string(SingleInstance::kMaxTokenLength, 't'), std::nullopt,
         std::string(SingleInstance::kMaxTokenLength, 't')},
        {std::string(SingleInstance::kMaxTokenLength + 1, 't'), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    SingleInstance first(kMarker, m_dir);
    ASSERT_TRUE(first.Claim());
    for (const Case& c : cases) {
        int raised = 0;
        std::optional<std::string> seen;
        ASSERT_TRUE(first.Listen([&] {
            ++raised;
            if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"))
                seen = token;
        }));
        {
            ScopedEnv xdg("XDG_ACTIVATION_TOKEN", c.xdgToken);
            ScopedEnv startup("DESKTOP_STARTUP_ID", c.startupId);
            SingleInstance second(kMarker, m_dir);
            ASSERT_TRUE(second.RequestRaise(300));
        }
        ServeEventsUntil([&raised] { return raised > 0; });
        EXPECT_EQ(raised, 1) << c.xdgToken.value_or("-") << " " << c.startupId.value_or("-");
        EXPECT_EQ(seen, c.seen) << c.xdgToken.value_or("-") << " " << c.startupId.value_or("-");
        EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr) << "the token outlived the raise";
    }
}

TEST_F(SingleInstanceTest, ClosingRemovesTheSocketFile) {
    SingleInstance first(kMarker, m_dir);
    ASSERT_TRUE(first.Claim());
    ASSERT_TRUE(first.Listen([] {}));
    ASSERT_TRUE(fs::exists(first.SocketPath()));
    first.Close();
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(fs::exists(first.SocketPath()));
}

TEST_F(SingleInstanceTest, TheRuntimeDirectoryIsUsedWhenItIsTheUsersOwn) {
    const std::string runtime = Sub("runtime");
    EXPECT_EQ(ChosenDirectory(runtime, Sub("tmp")), runtime);
}

TEST_F(SingleInstanceTest, WithoutAUsableRuntimeDirectoryAPrivateOneIsMade) {
    const std::string temporary = Sub("tmp", 0777);
    const std::string privateDir = temporary + "/QUELLMARK-TEST-" + std::to_string(::getuid());
    // Nothing can be created in /proc, not even by root; a directory without write permission
    // stands for a read-only one where permissions count.
    const std::string readOnly = ::getuid() == 0 ? std::string("/proc") : Sub("readonly", 0500);
    const std::optional<std::string> runtimes[] = {std::nullopt, std::string(), readOnly, m_dir + "/missing"};
    for (const auto& runtime : runtimes) {
        EXPECT_EQ(ChosenDirectory(runtime, temporary), privateDir) << runtime.value_or("(unset)");
        struct stat info {};
        ASSERT_EQ(::lstat(privateDir.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }
}

TEST_F(SingleInstanceTest, NoPlaceAnotherUserPreparedDecides) {
    const std::string temporary = Sub("tmp", 0777);
    const std::string planted = temporary + "/QUELLMARK-TEST-" + std::to_string(::getuid());
    const std::string elsewhere = m_dir + "/elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);

    struct Plant {
        const char* what;
        std::function<void()> make;
    };
    const Plant plants[] = {
        // A link in place of the private directory, to one the attacker can read.
        {"a link", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), planted.c_str()), 0); }},
        // A directory open to everybody, with a lock that is held.
        {"an open directory",
         [&] {
             ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
             ::chmod(planted.c_str(), 0777);
         }},
        // A directory another user owns (root can make one for any user id).
        {"another user's directory",
         [&] {
             ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
             if (::getuid() == 0)
                 ASSERT_EQ(::chown(planted.c_str(), 12345, 12345), 0);
             else
                 ::chmod(planted.c_str(), 0755);
         }},
    };
    for (const Plant& plant : plants) {
        fs::remove_all(planted);
        plant.make();
        // Whatever lock lies in the planted place is held, as by another user's process.
        const std::string lockPath = planted + "/QUELLMARK-TEST-" + std::to_string(::getuid()) + ".lock";
        const int held = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0666);
        if (held >= 0)
            ::flock(held, LOCK_EX);

        // No runtime directory, and the private place is not ours: the program runs, unlocked.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ChosenDirectory(std::nullopt, temporary), "") << plant.what;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("running without it"), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        if (held >= 0)
            ::close(held);
        std::error_code ignored;
        fs::remove_all(planted, ignored);
    }
}
