#pragma once
// The text a phone reads from a Wi-Fi QR code to join a network: the network name, the kind of
// security and its key, each special character escaped as phones expect.

#include <QString>

// `\ ; , : "` each get a backslash before them; everything else is kept as it is.
QString WifiQrEscape(const QString& text);

// "WIFI:T:WPA;S:<ssid>;P:<pass phrase>;;", "WIFI:T:WEP;S:<ssid>;P:<key>;;" or
// "WIFI:T:nopass;S:<ssid>;;". securityMode is the profile's (0 none, 1 WEP, 2 WPA-PSK); key is the
// WEP key or pass phrase as the device takes it. An unknown mode gives an empty text.
QString WifiQrPayload(int securityMode, const QString& ssid, const QString& key);
