#pragma once
// RC4 as published, keyed afresh for every packet. Enciphering and deciphering are the same call.

#include <QtGlobal>

struct RC4_STATE
{
    quint8 S[256];
    quint8 i;
    quint8 j;
};

// Used whenever the key given is empty.
constexpr char RC4_FIXED_KEY[] = "mrotbwgaxy8162vnqhpj";

void RC4Init(const quint8* key, int keyLength, RC4_STATE& state);
void RC4Crypt(quint8* data, int length, RC4_STATE& state);
// XORs data in place with the key stream of key (the fixed key when keyLength <= 0).
void RC4Encrypt(const quint8* key, int keyLength, quint8* data, int dataLength);
