/*
 * RC4 key scheduling and key stream. RC4Init fills the 256-byte permutation from the key, and
 * RC4Crypt XORs data with the stream, carrying i and j over between calls. RC4Encrypt keys a new
 * state on each call, so every buffer is enciphered from the stream's start.
 */
#include "protocol/Urc4encry.h"

#include <utility>

void RC4Init(const quint8* key, int keyLength, RC4_STATE& state)
{
    for (int n = 0; n < 256; ++n)
        state.S[n] = quint8(n);
    quint8 j = 0;
    // The key repeats over the 256 steps; its index wraps instead of being divided each step.
    for (int n = 0, k = 0; n < 256; ++n) {
        j = quint8(j + state.S[n] + key[k]);
        std::swap(state.S[n], state.S[j]);
        if (++k == keyLength)
            k = 0;
    }
    state.i = 0;
    state.j = 0;
}

void RC4Crypt(quint8* data, int length, RC4_STATE& state)
{
    quint8 i = state.i, j = state.j;
    for (int n = 0; n < length; ++n) {
        i = quint8(i + 1);
        j = quint8(j + state.S[i]);
        std::swap(state.S[i], state.S[j]);
        data[n] ^= state.S[quint8(state.S[i] + state.S[j])];
    }
    state.i = i;
    state.j = j;
}

void RC4Encrypt(const quint8* key, int keyLength, quint8* data, int dataLength)
{
    // A null key or a length of zero or less selects the fixed key; its length leaves out the
    // terminator.
    if (keyLength <= 0 || !key) {
        key = reinterpret_cast<const quint8*>(RC4_FIXED_KEY);
        keyLength = int(sizeof RC4_FIXED_KEY - 1);
    }
    RC4_STATE state;
    RC4Init(key, keyLength, state);
    if (data && dataLength > 0)
        RC4Crypt(data, dataLength, state);
}
