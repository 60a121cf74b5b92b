/*
 * Applies the key rules of the header: WEP keys are judged by the box length for the chosen key
 * size, either size is inferred from the key's own length, and WPA keys by length and hex digits.
 */
#include "app/core/Ukeyrules.h"

#include "app/core/Uutility.h"

int WepKeyMaxLength(int wepKeyLen)
{
    return wepKeyLen == WEPKEY_LEN_128 ? WEP128_HEX_LEN : WEP64_HEX_LEN;
}

KeyVerdict CheckWepKey(const QString& key, int wepKeyLen)
{
    const int max = WepKeyMaxLength(wepKeyLen);
    const qsizetype n = key.size();
    // For 128-bit: max 26, so 13 characters are Text, 26 are Hex or BadHex, any other count
    // BadLength.
    if (n == max / 2)
        return KeyVerdict::Text;
    if (n == max)
        return IsHexText(key) ? KeyVerdict::Hex : KeyVerdict::BadHex;
    return KeyVerdict::BadLength;
}

KeyVerdict CheckWepKeyAnyLength(const QString& key, int& wepKeyLen)
{
    // Only 13 or 26 characters mean 128-bit; every other length is judged as 64-bit, so 20
    // characters give BadLength.
    const int lengthOfKey = key.size() == WEP128_TEXT_LEN || key.size() == WEP128_HEX_LEN ? WEPKEY_LEN_128 : WEPKEY_LEN_64;
    const KeyVerdict verdict = CheckWepKey(key, lengthOfKey);
    if (KeyAccepted(verdict))
        wepKeyLen = lengthOfKey;
    return verdict;
}

KeyVerdict CheckPskKey(const QString& key)
{
    const qsizetype n = key.size();
    // The 64-character test comes first; the pass-phrase range ends at 63, so the two never
    // overlap.
    if (n == PSK_HEX_LEN)
        return IsHexText(key) ? KeyVerdict::Hex : KeyVerdict::BadHex;
    if (n >= PSK_MIN_LEN && n <= PSK_MAX_LEN)
        return KeyVerdict::Text;
    return KeyVerdict::BadLength;
}
