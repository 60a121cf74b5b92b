#pragma once
// The device side of the discovery bench: a thousand-device LAN in one process. It waits for one
// discover request on the device port, then answers it with `count` distinct discover replies
// (one MAC each, the packet format the engine reads) by broadcast, at about `rate` replies a
// second, as fast batches of system calls. Prints "ready" once it listens and, at the end,
// "sent <n> in <us> us".
//
// Real devices each answer from their own address. The sender answers from
// BURST_SENDER_ADDRESSES addresses from BURST_SENDER_FIRST_ADDRESS on (which the device side's
// adapter must hold), each batch of replies from the next one in turn, so every device's replies
// keep one source address.

#include <QtGlobal>

constexpr int BURST_SENDER_ADDRESSES = 64;
constexpr quint32 BURST_SENDER_FIRST_ADDRESS = 0x0A3D0101; // 10.61.1.1

int runBurstSender(int count, int rate);
