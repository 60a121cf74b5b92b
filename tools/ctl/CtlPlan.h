#pragma once
// The plan of `qlmctl apply`: one device per row, read from CSV (a header row naming the columns) or
// from a JSON array of objects with the same names. Every row is judged as the wizard's pages judge
// what is typed into them; a row that fails is kept with its reason and its line in the file, so
// the report can name it, and is never applied.
//
// Columns (names are case-insensitive, '-' and '_' are the same):
//   mac                      the device, XX:XX:XX:XX:XX:XX (required)
//   password                 its administrator password (empty: the passwords given to qlmctl)
//   lan                      dhcp or static (empty: from the addresses, or LAN left alone)
//   ip, mask, gateway        the static address, its subnet mask and the default gateway
//   ssid                     the network name, 1 to 32 characters (empty: wireless left alone)
//   security                 none, wep or wpa-psk
//   key                      the WEP key or the WPA pass phrase, whichever the security takes
//   wep_key, psk             the same, named by kind
//   auth                     WEP authentication: open, shared or auto (default auto)
//   wpa_mode, cipher         WPA: wpa, wpa2 or auto; tkip, aes or auto (defaults auto)
//   comment                  anything; not used
// A MAC on more than one row makes every row of it fail: which of them was meant cannot be told.

#include "tools/ctl/CtlSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The most device rows a plan may hold. With the wizard's pauses each device takes a minute or more,
// so even this many, a few at a time, is a run of hours; a larger site is split into several plans.
constexpr int PLAN_MAX_ROWS = 1024;
// The largest plan file read.
constexpr qint64 PLAN_MAX_BYTES = 4 * 1024 * 1024;
// The longest value of one field; every setting the device holds is far shorter.
constexpr int PLAN_MAX_FIELD = 256;

struct PlanRow
{
    int line = 0;      // line of the file where the row begins
    int number = 0;    // 1-based position among the device rows
    QString macText;   // the MAC as given (shortened when long), for reports
    QByteArray mac;    // six bytes once the MAC was read
    QString password;  // empty: none in the row
    bool setLan = false;
    SetRequest lan;
    bool setWireless = false;
    SetRequest wireless;
    QString error;     // why the row is not applied; empty for a sound row
};

struct Plan
{
    QList<PlanRow> rows;
    QString format; // "csv" or "json"
};

// Reads a plan from the file's bytes. False, with the reason in error, when the text cannot be read
// as a plan at all (no header, unknown or repeated columns, broken JSON, an unclosed quote, too
// many rows); faults of single rows are kept in those rows.
bool ParsePlan(const QByteArray& data, Plan& plan, QString& error);
// The same from a file, which must exist and be at most PLAN_MAX_BYTES long.
bool LoadPlan(const QString& path, Plan& plan, QString& error);
