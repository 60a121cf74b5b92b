#pragma once
// How qlmctl shows what the engine found and read: the device table, the per-adapter probe report,
// the LAN and wireless settings, as text for people or as JSON for scripts.

#include "app/core/Uglobalvar.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// One copy of the discover request as it left through one adapter address.
struct ProbeCopy
{
    QString address;
    QString mask;
    QString mac;
    QString interfaceName;
};

QJsonObject deviceJson(const DEV_INFO& dev);
QJsonObject configJson(const IP_CONFIG& ip, const WL_CONFIG& wl);
// Devices, and per local address: the probe copies sent from it and the devices recorded there.
QJsonObject discoveryJson(const QList<DEV_INFO>& devices, const QList<ProbeCopy>& probes);

QString deviceText(const DEV_INFO& dev);
QString discoveryText(const QList<DEV_INFO>& devices, const QList<ProbeCopy>& probes);
QString configText(const IP_CONFIG& ip, const WL_CONFIG& wl);

