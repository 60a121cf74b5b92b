// The plan reader of `qlmctl apply` over arbitrary bytes: CSV or JSON, any encoding. Whatever it
// is given, it either refuses the plan with a reason and no rows, or keeps every row with its line,
// a reason for each bad row, and for a sound row the settings the pages would accept.

#include "tools/ctl/CtlPlan.h"

#include "app/core/Ukeyrules.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "FAIL %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    Plan plan;
    QString error;
    if (!ParsePlan(input, plan, error)) {
        if (error.isEmpty() || !plan.rows.isEmpty())
            fail("a refused plan has no reason or keeps rows");
        return 0;
    }
    if (plan.rows.isEmpty() || plan.rows.size() > PLAN_MAX_ROWS)
        fail("a read plan has no rows or more than a discovery records");
    int lastLine = 0;
    for (const PlanRow& row : std::as_const(plan.rows)) {
        if (row.line < lastLine)
            fail("rows out of line order");
        lastLine = row.line;
        if (row.error.size() > 400)
            fail("a reason repeats a long value");
        if (!row.error.isEmpty())
            continue;
        if (row.mac.size() != 6 || (!row.setLan && !row.setWireless))
            fail("a sound row without a MAC or without settings");
        if (row.setWireless) {
            const SetRequest& wl = row.wireless;
            int keyLength = 0;
            if (wl.ssid.isEmpty() || wl.ssid.size() > 32)
                fail("a sound row with an SSID the pages refuse");
            if (wl.security == SECURITY_WEP && !KeyAccepted(CheckWepKeyAnyLength(QString::fromLatin1(wl.wepKey), keyLength)))
                fail("a sound row with a WEP key the pages refuse");
            if (wl.security == SECURITY_WPAPSK && !KeyAccepted(CheckPskKey(QString::fromLatin1(wl.psk))))
                fail("a sound row with a pass phrase the pages refuse");
        }
        if (row.setLan && !row.lan.dhcp) {
            const quint32 mask = row.lan.ip.LAN_NETMASK;
            if (mask == 0 || ((~mask + 1) & ~mask) != 0 || row.lan.ip.LAN_IP == 0)
                fail("a sound row with an address the pages refuse");
        }
    }
    return 0;
}
