#!/usr/bin/env python3
"""Writes dist/UserGuide.pdf: the user guide shipped beside the program.

Plain PDF 1.4 with the standard Helvetica fonts, no dependencies. Edit the text below and run
    python3 tools/userguide/make_userguide.py
to regenerate the file; the result is committed.
"""
import os
import sys

TITLE = "QLM-205WX Wireless Access Point - User Guide"

PAGES = [
    [
        ("h1", "QLM-205WX Wireless Access Point"),
        ("h2", "User Guide"),
        ("p", ""),
        ("h3", "1. What is in the box"),
        ("p", "- The QLM-205WX wireless access point"),
        ("p", "- Power adapter"),
        ("p", "- Ethernet cable"),
        ("p", "- Setup CD with the Setup Wizard and this guide"),
        ("p", ""),
        ("h3", "2. Connecting the access point"),
        ("p", "1. Connect the access point's LAN port to your router or switch with the Ethernet cable."),
        ("p", "2. Connect the power adapter. The Power light comes on; after about a minute the"),
        ("p", "   LAN light shows the connection to your network."),
        ("p", "3. Your computer must be connected to the same network (by cable or wireless)."),
        ("p", ""),
        ("h3", "3. Running the Setup Wizard"),
        ("p", "Start QLMSetup from the CD. The launcher offers four buttons: Setup Wizard, User"),
        ("p", "Guide, Product Registration and Exit. Press Setup Wizard and follow the pages:"),
        ("p", "- Licence: read and accept the licence agreement."),
        ("p", "- Tutorial: check that the access point is connected as shown."),
        ("p", "- Device list: the wizard searches every network adapter of your computer. Choose"),
        ("p", "  your access point by its name and MAC address (printed on its label) and press"),
        ("p", "  Configure. Press Refresh to search again."),
        ("p", "- Login: enter the administrator password (the default password is on the label)."),
    ],
    [
        ("h3", "4. Setup method"),
        ("p", "The wizard shows the access point's current address. You can let the access point"),
        ("p", "obtain its address automatically (from your router's DHCP server), give it a static"),
        ("p", "address, or go straight on to the wireless settings."),
        ("p", ""),
        ("h3", "5. Wireless settings"),
        ("p", "Choose Wi-Fi Protected Setup (WPS) or a manual wireless profile:"),
        ("p", "- WPS push button: press the WPS button of your wireless client within two minutes."),
        ("p", "- WPS PIN: enter the eight-digit PIN shown by your wireless client."),
        ("p", "- Manual profile: enter the network name (SSID) and choose the security:"),
        ("p", "  None, WEP (64 or 128 bit key) or WPA-PSK (a pass phrase of 8 to 63 characters,"),
        ("p", "  or 64 hexadecimal digits). WPA-PSK with AES is recommended."),
        ("p", "The confirmation page shows the new settings. Save or print them before you apply"),
        ("p", "them: your wireless clients will need the same settings to connect."),
        ("p", ""),
        ("h3", "6. Troubleshooting"),
        ("p", "- The device list stays empty: check the cables and lights, disable firewalls that"),
        ("p", "  block UDP ports 5432 and 5433, and press Refresh."),
        ("p", "- \"Unable to login the deivce.\": check the password; it is case-sensitive."),
        ("p", "- \"Unable to connect to the device.\": the access point did not answer in time."),
        ("p", "  Wait a minute and try again; after an address change the access point restarts."),
        ("p", "- For support, create an empty file QLMSetup.Log beside the program and run the"),
        ("p", "  wizard again: it then writes a log for the support staff."),
    ],
]

FONTS = {"h1": ("F2", 22, 30), "h2": ("F1", 16, 26), "h3": ("F2", 13, 20), "p": ("F1", 10.5, 15)}


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def page_stream(lines, number):
    out = ["BT"]
    y = 780
    for kind, text in lines:
        font, size, lead = FONTS[kind]
        out.append(f"/{font} {size} Tf 1 0 0 1 60 {y} Tm ({escape(text)}) Tj")
        y -= lead
    out.append(f"/F1 9 Tf 1 0 0 1 60 40 Tm ({escape(TITLE)}  -  page {number}) Tj")
    out.append("ET")
    # A thin rule under the running footer text.
    out.append("0.6 0.6 0.6 RG 60 52 m 535 52 l S")
    return "\n".join(out).encode("latin-1")


def build():
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages = add(None)
    font1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    font2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
    kids = []
    for i, lines in enumerate(PAGES, start=1):
        stream = page_stream(lines, i)
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        page = add(
            b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
            b"/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> >>" % (pages, content, font1, font2)
        )
        kids.append(page)
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objects[pages - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % k for k in kids),
        len(kids),
    )
    info = add(b"<< /Title (%s) >>" % escape(TITLE).encode("latin-1"))

    data = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, start=1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        data += b"%010d 00000 n \n" % off
    data += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1,
        catalog,
        info,
        xref,
    )
    return bytes(data)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "dist", "UserGuide.pdf")
    with open(target, "wb") as f:
        f.write(build())
    print("wrote", target)
