#pragma once

// Turns a fuzzer's input into command-line words: the bytes split at NUL, at most 64 words (an
// empty input is an empty command line). The words own their bytes; the views point into them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

struct FuzzArguments {
    FuzzArguments(const std::uint8_t* data, std::size_t size) {
        std::string word;
        for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
            if (data[i] == 0) {
                words.push_back(word);
                word.clear();
            } else {
                word.push_back(static_cast<char>(data[i]));
            }
        }
        if (!word.empty() && words.size() < 64)
            words.push_back(word);
        for (const std::string& w : words)
            views.emplace_back(w);
    }

    std::vector<std::string> words;
    std::vector<std::string_view> views;
};

inline void Require(bool condition) {
    if (!condition)
        std::abort();
}
