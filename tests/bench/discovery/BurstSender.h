#pragma once
// The device side of the discovery bench: a thousand-device LAN in one process. It waits for one
// discover request on the device port, then answers it with `count` distinct discover replies
// (one MAC each, the packet format the engine reads) by broadcast, at about `rate` replies a
// second, as fast batches of system calls. Prints "ready" once it listens and, at the end,
// "sent <n> in <us> us".

int runBurstSender(int count, int rate);
