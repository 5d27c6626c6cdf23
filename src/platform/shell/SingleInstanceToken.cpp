/*
 * Checks a token: one to kMaxTokenLength printable ASCII characters, with no spaces.
 */
#include "platform/shell/SingleInstance.h"

bool SingleInstance::IsValidToken(std::string_view token) {
    if (token.empty() || token.size() > kMaxTokenLength)
        return false;
    for (char c : token) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}
