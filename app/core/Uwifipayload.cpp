/*
 * Builds the text of a Wi-Fi join QR code from the escaped SSID and key, in the form chosen by the
 * security mode.
 */
#include "app/core/Uwifipayload.h"

#include "app/core/Uglobalvar.h"

QString WifiQrEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('"'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

QString WifiQrPayload(int securityMode, const QString& ssid, const QString& key)
{
    // Escaped once, then used by all three forms.
    const QString name = WifiQrEscape(ssid);
    switch (securityMode) {
    case SECURITY_NONE:
        // The open form has no P field, so key is ignored.
        return QStringLiteral("WIFI:T:nopass;S:%1;;").arg(name);
    case SECURITY_WEP:
        return QStringLiteral("WIFI:T:WEP;S:%1;P:%2;;").arg(name, WifiQrEscape(key));
    case SECURITY_WPAPSK:
        return QStringLiteral("WIFI:T:WPA;S:%1;P:%2;;").arg(name, WifiQrEscape(key));
    // Any other mode gives an empty text.
    default:
        return QString();
    }
}
