#pragma once
// Small helpers shared by the settings loaders, the protocol engine and the pages.

#include <QByteArray>
#include <QString>

// "%02X:%02X:%02X:%02X:%02X:%02X" of six bytes.
QString MacToText(const quint8* mac);
// Reads a MAC written as six pairs of hexadecimal digits separated by colons or hyphens (the form
// MacToText writes, in either case); blanks around it are ignored. False, and mac untouched, for
// anything else.
bool TextToMac(const QString& text, quint8* mac);
// True when every character is a hexadecimal digit; the empty text is true.
bool IsHexText(const QString& text);
// Reads a comma- or blank-separated list of integers (decimal, or hexadecimal after "$" or "0x").
// Items that are not integers are skipped. Stores at most capacity values; returns how many integers
// were found, which may exceed the capacity.
int ParseIntList(const QString& text, qint32* values, int capacity);
// Makes sure a non-empty text begins and ends with a blank.
QString& PadWithSpaces(QString& text);
// Dotted decimal of an address held with its first part most significant ("192.168.0.1").
QString IPToText(quint32 address);
// The dotted-quad conversion of the address controls: four decimal parts 0-255 give the address
// with its first part most significant; the empty text gives 0 (an address control left empty
// means "no address"); anything else gives 0xFFFFFFFF, the conversion's "not an address".
quint32 TextToIP(const QString& text);
// Waits for the given time while timers, sockets and posted messages keep being handled.
bool WaitPumping(quint32 milliseconds);

// Integer conversion of the settings file: optional sign, decimal, or hexadecimal after "0x", "0X"
// or "$"; the whole text must be the number and fit 32 bits.
bool TextToInt(const QString& text, qint32& value);

// The program's texts are 8-bit ANSI (Windows-1252) in files and on the wire.
QString AnsiToText(const QByteArray& bytes);
QByteArray TextToAnsi(const QString& text);
