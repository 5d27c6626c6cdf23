#include "platform/gui/DialogTemplate.h"

#include "platform/base/Utf8Text.h"

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

using Json = nlohmann::json;

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A signed number in base 10 or 16 ("-12", "+7", "ff"); nothing when any other character is in
// it or it leaves the template's range.
std::optional<std::int64_t> ReadDigits(std::string_view text, int base) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        if (magnitude > kMax) {
            return std::nullopt;
        }
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    if (number < kMin) {
        return std::nullopt;
    }
    return number;
}

// A template's numbers are 32-bit values: coordinates, ids and style bits. Anything outside
// that range (or not a number at all) is no value, so no conversion can overflow. A fraction is
// cut toward zero.
std::optional<std::int64_t> ReadNumber(const Json* value) {
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number()) {
        const double number = value->get<double>();
        if (!(number >= double(kMin) && number <= double(kMax))) {
            return std::nullopt;
        }
        if (value->is_number_integer()) {
            return value->is_number_unsigned() ? static_cast<std::int64_t>(value->get<std::uint64_t>())
                                               : value->get<std::int64_t>();
        }
        return static_cast<std::int64_t>(number);
    }
    if (!value->is_string()) {
        return std::nullopt;
    }
    const std::string_view text = TrimBlanks(value->get_ref<const std::string&>());
    if (text.starts_with("0x") || text.starts_with("0X")) {
        return ReadDigits(TrimBlanks(text.substr(2)), 16);
    }
    return ReadDigits(text, 10);
}

// The member key of object, or null when object is no object or has no such member.
const Json* Member(const Json* object, const char* key) {
    if (!object || !object->is_object()) {
        return nullptr;
    }
    const auto found = object->find(key);
    return found == object->end() ? nullptr : &*found;
}

DWORD ReadBits(const Json& object, const char* key) {
    return static_cast<DWORD>(ReadNumber(Member(&object, key)).value_or(0));
}

std::optional<RECT> ReadRect(const Json* value) {
    if (!value || !value->is_array() || value->size() != 4) {
        return std::nullopt;
    }
    std::int64_t v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        auto number = ReadNumber(&(*value)[i]);
        if (!number) {
            return std::nullopt;
        }
        v[i] = *number;
    }
    return RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                static_cast<LONG>(v[1] + v[3])};
}

// A text member; empty when absent or not a string.
std::u16string ReadText(const Json* object, const char* key) {
    const Json* value = Member(object, key);
    if (!value || !value->is_string()) {
        return {};
    }
    return Utf8ToUtf16(value->get_ref<const std::string&>());
}

} // namespace

std::optional<DialogTemplate> DialogTemplate::Parse(std::span<const std::uint8_t> json) {
    // No exceptions: text that is not JSON comes back discarded.
    const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return std::nullopt;
    }
    auto rect = ReadRect(Member(&root, "rect"));
    if (!rect) {
        return std::nullopt;
    }
    DialogTemplate result;
    result.id = static_cast<int>(ReadNumber(Member(&root, "id")).value_or(0));
    result.style = ReadBits(root, "style");
    result.exStyle = ReadBits(root, "exStyle");
    result.rect = *rect;
    result.caption = ReadText(&root, "caption");
    const Json* font = Member(&root, "font");
    result.fontFace = ReadText(font, "face");
    result.fontPoints = static_cast<int>(ReadNumber(Member(font, "points")).value_or(0));
    const Json* controls = Member(&root, "controls");
    if (!controls || !controls->is_array()) {
        return result;
    }
    for (const Json& control : *controls) {
        auto id = ReadNumber(Member(&control, "id"));
        auto controlRect = ReadRect(Member(&control, "rect"));
        std::u16string className = ReadText(&control, "class");
        if (!id || !controlRect || className.empty()) {
            return std::nullopt;
        }
        DialogControlTemplate entry;
        entry.id = static_cast<int>(*id);
        entry.className = className;
        entry.style = ReadBits(control, "style");
        entry.exStyle = ReadBits(control, "exStyle");
        entry.rect = *controlRect;
        entry.text = ReadText(&control, "text");
        result.controls.push_back(entry);
    }
    return result;
}

std::optional<DialogTemplate> DialogTemplate::Load(UINT id) {
    // Templates are built into the program and never change, while the main window makes one
    // panel per row from the same template: parse each once. A missing one is looked for again.
    static std::mutex mutex;
    static std::map<UINT, DialogTemplate> parsed;
    std::lock_guard lock(mutex);
    if (auto found = parsed.find(id); found != parsed.end()) {
        return found->second;
    }
    std::optional<DialogTemplate> loaded = LoadUncached(id);
    if (loaded) {
        parsed.emplace(id, *loaded);
    }
    return loaded;
}
