#pragma once
// What a WEP key and a WPA pre-shared key may look like. The key pages, qlmctl and the simulated
// access point all judge keys here, so a key one of them accepts the others accept too.
//
// WEP: 64-bit keys are 5 characters of any kind or 10 hexadecimal digits, 128-bit keys 13
// characters or 26 hexadecimal digits. WPA-PSK: a pass phrase of 8 to 63 characters of any kind, or
// exactly 64 hexadecimal digits.

#include <QString>

// WL_WEPKEY_LEN values.
constexpr int WEPKEY_LEN_64 = 0;
constexpr int WEPKEY_LEN_128 = 1;

constexpr int WEP64_TEXT_LEN = 5;
constexpr int WEP64_HEX_LEN = 10;
constexpr int WEP128_TEXT_LEN = 13;
constexpr int WEP128_HEX_LEN = 26;
constexpr int PSK_MIN_LEN = 8;
constexpr int PSK_MAX_LEN = 63;
constexpr int PSK_HEX_LEN = 64;

enum class KeyVerdict {
    Text,      // accepted as typed
    Hex,       // accepted as hexadecimal digits
    BadHex,    // the length of the hexadecimal form, with a character that is not a hex digit
    BadLength, // no accepted length
};

// The most characters the WEP key box takes for a key length (anything but 128-bit counts as 64).
int WepKeyMaxLength(int wepKeyLen);

// A WEP key for the given key length, as the WEP page judges it: half the box's length is the text
// form, the full length in hexadecimal digits the hex form.
KeyVerdict CheckWepKey(const QString& key, int wepKeyLen);

// A WEP key of either length: which length it is (WEPKEY_LEN_64 or WEPKEY_LEN_128) and its
// verdict. keyLen is set only for an accepted key.
KeyVerdict CheckWepKeyAnyLength(const QString& key, int& wepKeyLen);

// A WPA pre-shared key: 64 characters must all be hexadecimal digits (BadHex otherwise), 8 to 63
// characters are a pass phrase (Text), any other length is BadLength.
KeyVerdict CheckPskKey(const QString& key);

inline bool KeyAccepted(KeyVerdict verdict)
{
    return verdict == KeyVerdict::Text || verdict == KeyVerdict::Hex;
}
