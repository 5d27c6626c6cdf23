// The emulator's own logic: device lines, the datagrams it plans for a probe, its command line.
// The socket side is covered by the end-to-end scripts next to this file.

#include "DeviceConfig.h"
#include "Emulator.h"
#include "EmulatorOptions.h"
#include "ReplyPlan.h"
#include "SignalPipe.h"
#include "discovery/DiscoveryWire.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/stat.h>

namespace {

// The fields follow EmulatedDevice's declared order: address, MAC, model, description; the two
// strings are moved in.
EmulatedDevice Device(std::array<std::uint8_t, 4> ip, std::array<std::uint8_t, 6> mac, std::string model,
                      std::string description) {
    return {ip, mac, std::move(model), std::move(description)};
}

struct GoodLine {
    const char* line;
    EmulatedDevice expected;
};

// Each line shows one parsing rule. The MAC may use dashes or colons, with hex in either case.
// Surrounding blanks, tabs and a trailing carriage return are dropped, while inner runs of spaces
// are kept. Quoted fields may hold escaped quotes. \xHH escapes may give a NUL: the fourth
// expected description is 8 bytes, five letters, NUL, 0xFF and a backslash. An empty quoted model
// is allowed with no description.
TEST(DeviceConfigTest, ParsesDeviceLines) {
    const GoodLine cases[] = {
        {"192.0.2.20 02-51-4D-00-00-20 QM-500W Living room",
         Device({192, 0, 2, 20}, {0x02, 0x51, 0x4D, 0, 0, 0x20}, "QM-500W", "Living room")},
        {"  10.0.0.1\t02:aa:bb:cc:dd:ee  M   spaced   words  \r",
         Device({10, 0, 0, 1}, {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}, "M", "spaced   words")},
        {"10.0.0.1 02-00-00-00-00-01 \"QM 1200 AV\" \"quoted \\\"desc\\\"\"",
         Device({10, 0, 0, 1}, {2, 0, 0, 0, 0, 1}, "QM 1200 AV", "quoted \"desc\"")},
        {"10.0.0.1 02-00-00-00-00-01 Caf\\xE9 bytes\\x00\\xff\\\\",
         Device({10, 0, 0, 1}, {2, 0, 0, 0, 0, 1}, "Caf\xE9", std::string("bytes\0\xff\\", 8))},
        {"0.0.0.0 00-00-00-00-00-00 \"\"", Device({0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, "", "")},
    };
    for (const GoodLine& c : cases) {
        std::string error;
        auto device = DeviceConfig::ParseLine(c.line, &error);
        // The error text is printed with the line, so a failing case says why it was refused.
        ASSERT_TRUE(device) << c.line << ": " << error;
        EXPECT_EQ(*device, c.expected) << c.line;
    }
}

// Every refused line must also fill the error out-parameter; the last case has text after a
// closing quote.
TEST(DeviceConfigTest, RejectsMalformedLinesWithAReason) {
    const char* cases[] = {
        "192.0.2.256 02-00-00-00-00-01 M",   // address out of range
        "host 02-00-00-00-00-01 M",          // not an address
        "10.0.0.1 02-00-00-00-00 M",         // five MAC bytes
        "10.0.0.1 02-00-00-00-00-0G M",      // not hex
        "10.0.0.1 02-00-00-00-00-01",        // no model
        "10.0.0.1 02-00-00-00-00-01 \"open", // unterminated quote
        "10.0.0.1 02-00-00-00-00-01 M \\x4", // half an escape
        "10.0.0.1 02-00-00-00-00-01 M \\q",  // unknown escape
        "10.0.0.1 02-00-00-00-00-01 M \"d\" tail",
    };
    for (const char* line : cases) {
        std::string error;
        EXPECT_FALSE(DeviceConfig::ParseLine(line, &error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

// A hash starts a comment only as the first non-blank character of a line; later on a line it
// stays part of the description. Blank lines and CRLF endings are skipped.
TEST(DeviceConfigTest, SkipsCommentsAndNamesTheBadLine) {
    auto good = DeviceConfig::ParseText("# devices\n\n   # indented comment\r\n"
                                        "10.0.0.1 02-00-00-00-00-01 A first # not a comment\r\n"
                                        "10.0.0.2 02-00-00-00-00-02 B",
                                        "devices.conf");
    ASSERT_TRUE(good.error.empty()) << good.error;
    ASSERT_EQ(good.devices.size(), 2u);
    EXPECT_EQ(good.devices[0].description, "first # not a comment");
    EXPECT_EQ(good.devices[1].model, "B");

    // One bad line refuses the whole text, so even the good first line is not returned. The error
    // starts with the file name and the 1-based number of the offending line.
    auto bad = DeviceConfig::ParseText("10.0.0.1 02-00-00-00-00-01 A\nnonsense\n", "devices.conf");
    EXPECT_TRUE(bad.devices.empty());
    EXPECT_EQ(bad.error.rfind("devices.conf:2: ", 0), 0u) << bad.error;
}

// A private directory for the files a test makes, removed with everything in it.
class ScratchDirectory {
public:
    // mkdtemp replaces the X's in place, so it gets the string's own writable buffer. On failure
    // the path stays empty, and the tests check for that before use.
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-emulator-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    // An empty path means nothing was created, so nothing is removed.
    ~ScratchDirectory() {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    // The file is written in binary, so the content reaches disk byte for byte with no newline
    // translation. The temporary stream closes at the end of the statement, before the path is
    // returned.
    std::string File(const std::string& name, const std::string& content) const {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The refused cases are a directory, a FIFO, a device, an oversized file and a missing one. The
// oversized file holds only comment characters, so its size alone is the reason.
TEST(DeviceConfigTest, ReadsOnlyRegularFilesOfBoundedSize) {
    ScratchDirectory dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string good = dir.File("good.conf", "10.0.0.1 02-00-00-00-00-01 A desc\n");
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.conf", std::string(DeviceConfig::kMaxFileSize + 1, '#'));

    const auto read = DeviceConfig::ReadFile(good);
    EXPECT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.devices.size(), 1u);

    struct Refused {
        std::string path;
        const char* why;
    };
    // A FIFO without a writer would block the open; /dev/zero would never end.
    const Refused refused[] = {{dir.Path(), "not a regular file"},
                               {fifo, "not a regular file"},
                               {"/dev/zero", "not a regular file"},
                               {huge, "larger than"},
                               {dir.Path() + "/missing", "cannot be read"}};
    for (const Refused& r : refused) {
        const auto result = DeviceConfig::ReadFile(r.path);
        EXPECT_TRUE(result.devices.empty()) << r.path;
        // Each error must begin with the path and a colon, then contain the expected reason.
        EXPECT_EQ(result.error.rfind(r.path + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(r.why), std::string::npos) << result.error;
    }
}

TEST(DeviceConfigTest, AFileReadAgainMustBeWhole) {
    // Caught while being rewritten: emptied, or cut inside a MAC (which would read as a shorter
    // one) or after a line without its newline. Read whole, only a file that ends a line counts.
    ScratchDirectory dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string two = "10.0.0.1 02-00-00-00-00-01 A one\n10.0.0.2 02-00-00-00-00-22 B two\n";
    struct Case {
        const char* name;
        std::string text;
        const char* why; // null: read
        std::size_t devices;
    };
    const Case cases[] = {
        {"whole", two, nullptr, 2},
        {"only a comment", "# no devices now\n", nullptr, 0},
        {"emptied", "", "empty", 0},
        {"cut inside a MAC", two.substr(0, two.size() - 12), "newline", 0},
        {"last newline missing", two.substr(0, two.size() - 1), "newline", 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".conf", c.text);
        const auto result = DeviceConfig::ReadFile(path, true);
        if (c.why) {
            EXPECT_NE(result.error.find(c.why), std::string::npos) << c.name << ": " << result.error;
            // A refused re-read must also mention rename in its error.
            EXPECT_NE(result.error.find("rename"), std::string::npos) << c.name;
        } else {
            EXPECT_TRUE(result.error.empty()) << c.name << ": " << result.error;
        }
        EXPECT_EQ(result.devices.size(), c.devices) << c.name;
    }
    // At start any complete parse is taken, as before.
    EXPECT_TRUE(DeviceConfig::ReadFile(dir.File("start.conf", two.substr(0, two.size() - 1))).error.empty());
}

// Very long fields, arbitrary bytes and a control character after a backslash must all yield an
// error under 160 bytes. That error may hold only printable ASCII, so a bad line cannot flood or
// drive the terminal.
TEST(DeviceConfigTest, QuotesABadLineShortAndPrintable) {
    std::string binary = "\x01\xff\x1b[2J";
    for (int i = 0; i < 100000; ++i)
        binary.push_back(static_cast<char>(i * 7));
    const std::string cases[] = {std::string(20000, 'x') + " 02-00-00-00-00-01 M",
                                 "10.0.0.1 " + std::string(20000, 'y') + " M", binary,
                                 "10.0.0.1 02-00-00-00-00-01 M \\\x1b"};
    for (const std::string& line : cases) {
        std::string error;
        EXPECT_FALSE(DeviceConfig::ParseLine(line, &error));
        EXPECT_LT(error.size(), 160u) << error;
        for (unsigned char c : error)
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << int(c) << " in " << error;
    }
    // Excerpt wraps the text in quotes, escapes a quote with a backslash and writes a newline as
    // \x0A.
    EXPECT_EQ(DeviceConfig::Excerpt("a\"b\n"), "\"a\\\"b\\x0A\"");
}

// However many hangups arrive before TakeSignals, it reports a single reload and then clears it.
TEST(SignalPipeTest, AStormOfHangupsAsksForOneReload) {
    SignalPipe pipe;
    ASSERT_TRUE(pipe.ok());
    for (int i = 0; i < 200; ++i)
        std::raise(SIGHUP);
    SignalPipe::Pending pending = pipe.TakeSignals();
    EXPECT_TRUE(pending.reload);
    EXPECT_EQ(pending.stop, 0);
    EXPECT_FALSE(pipe.TakeSignals().reload); // all taken at once

    // stop holds a signal number; with SIGTERM raised before SIGINT, the test expects SIGTERM.
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    pending = pipe.TakeSignals();
    EXPECT_TRUE(pending.reload);
    EXPECT_EQ(pending.stop, SIGTERM);
}

// Every byte value in the description, and a model with spaces, quotes and a backslash, must
// survive FormatLine followed by ParseLine.
TEST(DeviceConfigTest, FormattedLineReadsBackToTheSameDevice) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    EmulatedDevice device =
        Device({1, 2, 3, 4}, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54}, "a \"b\" \\", allBytes);
    std::string error;
    auto back = DeviceConfig::ParseLine(DeviceConfig::FormatLine(device), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, device);
}

// The expected layout of the 160-byte reply is the type in bytes 0 and 1, the IPv4 address in 2 to
// 5 and the MAC in 6 to 11. The model is a NUL-terminated string from 12 and the description from
// 32; with a short description the final byte is zero.
TEST(ReplyPlanTest, EncodesTheReplyLayout) {
    Datagram reply = ReplyPlan::EncodeReply(
        Device({192, 168, 0, 254}, {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, "QM-500W", "Living room"));
    ASSERT_EQ(reply.size(), 160u);
    EXPECT_EQ(reply[0], 0x00); // big-endian type 2
    EXPECT_EQ(reply[1], 0x02);
    EXPECT_EQ(Datagram(reply.begin() + 2, reply.begin() + 6), (Datagram{192, 168, 0, 254}));
    EXPECT_EQ(Datagram(reply.begin() + 6, reply.begin() + 12),
              (Datagram{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[12])), "QM-500W");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[32])), "Living room");
    EXPECT_EQ(reply[159], 0);
}

// A 25-byte model, a 200-byte description and a device passed through FilledDevice must all leave
// every byte from 12 to 159 nonzero. Over-long texts must therefore fill their fields with no
// terminator, and filled texts must reach the field ends.
TEST(ReplyPlanTest, OverlongAndFilledTextsLeaveNoNulInTheirFields) {
    EmulatedDevice longTexts =
        Device({1, 1, 1, 1}, {2, 0, 0, 0, 0, 1}, std::string(25, 'M'), std::string(200, 'D'));
    EmulatedDevice shortTexts = ReplyPlan::FilledDevice(Device({1, 1, 1, 1}, {2, 0, 0, 0, 0, 1}, "QM", ""));
    for (const EmulatedDevice& device : {longTexts, shortTexts}) {
        Datagram reply = ReplyPlan::EncodeReply(device);
        ASSERT_EQ(reply.size(), 160u);
        for (std::size_t i = 12; i < 160; ++i)
            ASSERT_NE(reply[i], 0) << "NUL at offset " << i;
    }
}

TEST(ReplyPlanTest, PutsJunkFirstThenEachReplyWithItsDuplicateAndConflict) {
    FaultSet faults;
    faults.shortDatagram = faults.longDatagram = faults.wrongType = true;
    faults.duplicate = faults.conflictingModel = true;
    EmulatedDevice a = Device({10, 0, 0, 1}, {2, 0, 0, 0, 0, 1}, "A", "first");
    EmulatedDevice b = Device({10, 0, 0, 2}, {2, 0, 0, 0, 0, 2}, "B", "second");

    // Three junk flags give four datagrams ahead of the replies. Each of the two devices then gets
    // its reply, a duplicate and a conflict: 4 + 2 × 3 = 10.
    std::vector<Datagram> plan = ReplyPlan::Build({a, b}, faults);
    ASSERT_EQ(plan.size(), 4u + 2 * 3);
    // The junk comes in this order: one byte short, one byte long, then two full-size datagrams
    // whose type bytes are 00 01 and 02 00.
    EXPECT_EQ(plan[0].size(), 159u);
    EXPECT_EQ(plan[1].size(), 161u);
    EXPECT_EQ(plan[2].size(), 160u);
    EXPECT_EQ((Datagram{plan[2][0], plan[2][1]}), (Datagram{0x00, 0x01}));
    EXPECT_EQ((Datagram{plan[3][0], plan[3][1]}), (Datagram{0x02, 0x00}));
    EXPECT_EQ(plan[4], ReplyPlan::EncodeReply(a));
    EXPECT_EQ(plan[5], ReplyPlan::EncodeReply(a));
    // The conflicting reply reuses a's MAC with the model CONFLICT, and b's reply follows at index
    // 7.
    Datagram conflict = plan[6];
    EXPECT_EQ(Datagram(conflict.begin() + 6, conflict.begin() + 12), Datagram(a.mac.begin(), a.mac.end()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&conflict[12])), "CONFLICT");
    EXPECT_EQ(plan[7], ReplyPlan::EncodeReply(b));
}

// With 300 flood devices, the non-ASCII fault and no configured device, the test expects 302
// datagrams. The set of their MAC fields must have as many entries, so no two repeat.
TEST(ReplyPlanTest, FloodDevicesHaveDistinctMacs) {
    FaultSet faults;
    faults.flood = 300;
    faults.nonAscii = true;
    std::vector<Datagram> plan = ReplyPlan::Build({}, faults);
    ASSERT_EQ(plan.size(), 302u);
    std::set<Datagram> macs;
    for (const Datagram& reply : plan)
        macs.insert(Datagram(reply.begin() + 6, reply.begin() + 12));
    EXPECT_EQ(macs.size(), 302u);
}

// Pointers are taken only after the program name is inserted, since inserting moves the strings
// and would leave earlier pointers dangling. An Argv must stay alive while its argv() is in use.
struct Argv {
    std::vector<std::string> args;
    std::vector<char*> pointers;
    explicit Argv(const std::vector<const char*>& list) : args(list.begin(), list.end()) {
        args.insert(args.begin(), "quellmark-emulator");
        for (std::string& arg : args)
            pointers.push_back(arg.data());
    }
    int argc() const { return static_cast<int>(pointers.size()); }
    char** argv() { return pointers.data(); }
};

TEST(EmulatorOptionsTest, ParsesDevicesFaultsAndFiles) {
    Argv args({"--config", "a.conf", "-d", "10.0.0.1 02-00-00-00-00-01 A desc", "--duplicate", "--wrong-type",
               "--flood=25", "--delay", "300", "--allow-any-source", "--listen", "127.0.0.1", "--probe-log",
               "p.log"});
    auto parsed = EmulatorOptions::Parse(args.argc(), args.argv());
    ASSERT_EQ(parsed.action, EmulatorOptions::Action::Run) << parsed.error;
    const EmulatorOptions& o = parsed.options;
    EXPECT_EQ(o.configFiles, std::vector<std::string>{"a.conf"});
    ASSERT_EQ(o.commandLineDevices.size(), 1u);
    EXPECT_EQ(o.commandLineDevices[0].description, "desc");
    EXPECT_TRUE(o.faults.duplicate);
    EXPECT_TRUE(o.faults.wrongType);
    EXPECT_FALSE(o.faults.shortDatagram);
    EXPECT_EQ(o.faults.flood, 25u);
    EXPECT_EQ(o.faults.delay.count(), 300);
    EXPECT_TRUE(o.allowAnySource);
    EXPECT_EQ(o.listenAddress, "127.0.0.1");
    EXPECT_EQ(o.probeLog, "p.log");
    // With no --answer-by, the mode defaults to unicast.
    EXPECT_EQ(o.answerBy, AnswerBy::Unicast);

    // Each word of --answer-by maps to its mode, and -q sets quiet alongside it.
    for (auto [word, mode] :
         {std::pair{"unicast", AnswerBy::Unicast}, std::pair{"directed", AnswerBy::Directed},
          std::pair{"limited", AnswerBy::Limited}}) {
        Argv answer({"--answer-by", word, "-q"});
        auto result = EmulatorOptions::Parse(answer.argc(), answer.argv());
        ASSERT_EQ(result.action, EmulatorOptions::Action::Run) << result.error;
        EXPECT_EQ(result.options.answerBy, mode);
        EXPECT_TRUE(result.options.quiet);
    }
}

// Where an answer goes: the probe's source, the directed broadcast of the source's own pair in
// the probe (its mask from there), or 255.255.255.255.
TEST(EmulatorAnswerTest, DestinationFollowsTheMode) {
    std::uint8_t probe[kProbeSize] = {1, 0, 2, 0};
    const std::uint8_t pairs[] = {10, 0, 0, 5, 255, 0, 0, 0, 192, 168, 1, 10, 255, 255, 255, 0};
    std::copy(std::begin(pairs), std::end(pairs), probe + 4);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_port = htons(28011);
    inet_pton(AF_INET, "192.168.1.10", &source.sin_addr);
    auto destination = [&](AnswerBy mode, const sockaddr_in& from) {
        const sockaddr_in to = Emulator::AnswerDestination(mode, probe, sizeof probe, from);
        EXPECT_EQ(ntohs(to.sin_port), 28011);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &to.sin_addr, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(destination(AnswerBy::Unicast, source), "192.168.1.10");
    EXPECT_EQ(destination(AnswerBy::Directed, source), "192.168.1.255");
    EXPECT_EQ(destination(AnswerBy::Limited, source), "255.255.255.255");
    // A source absent from the probe's pairs has no mask, so a directed answer falls back to the
    // limited broadcast.
    sockaddr_in unlisted = source;
    inet_pton(AF_INET, "172.16.0.1", &unlisted.sin_addr);
    EXPECT_EQ(destination(AnswerBy::Directed, unlisted), "255.255.255.255");
}

TEST(EmulatorOptionsTest, LoopbackOnlyUnlessAskedAndRejectsBadArguments) {
    Argv none({});
    // Without arguments allowAnySource is off; only the explicit option turns it on.
    EXPECT_FALSE(EmulatorOptions::Parse(none.argc(), none.argv()).options.allowAnySource);

    // Plain vectors: an initializer_list inside a container would not outlive its statement.
    const std::vector<std::vector<const char*>> bad = {
        {"--flood", "-1"}, {"--flood", "many"}, {"--delay"},      {"--listen", "localhost"},
        {"--device", "x"}, {"--duplicate=yes"}, {"--frobnicate"}, {"--answer-by", "multicast"},
        {"--answer-by"},
    };
    for (const auto& list : bad) {
        Argv args(list);
        auto parsed = EmulatorOptions::Parse(args.argc(), args.argv());
        // args[1] is the first argument after the inserted program name, which identifies the
        // failing case.
        EXPECT_EQ(parsed.action, EmulatorOptions::Action::UsageError) << args.args[1];
        EXPECT_FALSE(parsed.error.empty());
    }
}

} // namespace
