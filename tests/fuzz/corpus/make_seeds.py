#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into the folders beside this script.

Seeds are small, well-formed inputs that reach each part of a target, written out here by hand
(independent of the program's own packet and settings code). Run it again after changing the
input format of a target; inputs kept from fuzzing runs (named crash-*) are left alone.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))

DEV_MAC = bytes.fromhex("00aabbccddee")
OTHER_MAC = bytes.fromhex("00aabbccdd01")
PASSWORDS = [b"qovex", b"", b"a much longer password than usual"]
FIXED_KEY = b"mrotbwgaxy8162vnqhpj"  # the key used when the password is empty

# Operation codes, request kinds and record types of the device protocol.
OP_DISCOVER, OP_LOGIN, OP_LOGOUT, OP_GET, OP_SET, OP_EVENT = 0, 1, 2, 3, 4, 6
REQ = dict(none=0, discover=1, login=2, logout=3, ip=4, wl=5, get=6, pbc=7, pin=8)


def rc4(key, data):
    key = key or FIXED_KEY
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def tlv(t, v):
    return bytes([t, len(v)]) + v


def header(op, mac, length):
    return b"SWP12345" + bytes([2]) + mac + bytes([op]) + struct.pack(">H", length)


def packet(op, payload, mac=DEV_MAC, key=None):
    body = payload if key is None or op == OP_DISCOVER else rc4(key, payload)
    return header(op, mac, len(payload)) + body


B1 = b"\x01"
IP = bytes.fromhex("c0a80032")
PAYLOADS = {
    "discover": (OP_DISCOVER, tlv(0x01, b"QLM-205WX")),
    "login": (OP_LOGIN, tlv(0x91, B1) + tlv(0x92, bytes.fromhex("1770"))),
    "login_refused": (OP_LOGIN, tlv(0x91, b"\x00")),
    "logout": (OP_LOGOUT, tlv(0x91, B1)),
    "get": (OP_GET, tlv(0x30, b"\x00") + tlv(0x31, IP) + tlv(0x32, bytes.fromhex("ffffff00")) + tlv(0x33, IP)
            + tlv(0x50, b"wireless") + tlv(0x51, bytes(range(1, 12))) + tlv(0x52, B1) + tlv(0x53, b"\x06")
            + tlv(0x60, b"\x02") + tlv(0x61, b"\x02") + tlv(0x62, b"\x01") + tlv(0x67, B1) + tlv(0x68, b"\x02")
            + tlv(0x69, b"\x02") + tlv(0x6C, bytes.fromhex("01312d00")) + tlv(0x42, b"x")),
    "get_long": (OP_GET, tlv(0x50, b"S" * 255) + tlv(0x51, b"\x0b" * 255)),
    "set": (OP_SET, tlv(0x91, B1)),
    "event": (OP_EVENT, tlv(0x96, bytes.fromhex("00000003")) + tlv(0x96, bytes.fromhex("00000001"))
              + tlv(0x95, b"") + tlv(0x42, b"x")),
    "truncated": (OP_SET, bytes([0x91, 0x05, 0x01])),
}


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def procrecvdata():
    # One state byte (pending request in the low four bits, 0x10 session filter, 0x60 password,
    # 0x80 encipher the payload on arrival), then the datagram with its payload in plain.
    pending = dict(discover="discover", login="login", login_refused="login", logout="logout", get="get",
                   get_long="get", set="wl", event="none", truncated="pbc")
    for name, (op, payload) in PAYLOADS.items():
        state = REQ[pending[name]] | 0x80 | (0x10 if name not in ("discover", "login", "login_refused") else 0)
        write("procrecvdata", name, bytes([state]) + packet(op, payload))
    write("procrecvdata", "set_ip", bytes([REQ["ip"] | 0x90]) + packet(OP_SET, tlv(0x91, B1)))
    write("procrecvdata", "set_pin_password2", bytes([REQ["pin"] | 0x90 | 0x40]) + packet(OP_SET, tlv(0x91, B1)))
    # As they travel: enciphered under the first password, delivered as they are.
    write("procrecvdata", "get_enciphered", bytes([REQ["get"] | 0x10]) + packet(OP_GET, PAYLOADS["get"][1], key=PASSWORDS[0]))
    write("procrecvdata", "wrong_magic", bytes([REQ["login"]]) + b"SWP12346" + packet(OP_LOGIN, b"")[8:])
    write("procrecvdata", "length_lies", bytes([REQ["ip"]]) + header(OP_SET, DEV_MAC, 10) + b"\x91\x01\x01" * 4)
    write("procrecvdata", "short", bytes([REQ["login"]]) + b"SWP12345\x02")


def step_request(kind, copy=False, wait0=False):
    codes = dict(discover=0, login=1, logout=2, get=3, ip=4, wl=5, pbc=6, pin=7)
    return bytes([0, codes[kind] | (0x40 if copy else 0) | (0x80 if wait0 else 0)])


def step_reply(name, sender=0, plain=False, long_by_one=False, step=4):
    op, payload = PAYLOADS[name]
    flags = op | (sender << 3) | (0x20 if plain else 0) | (0x40 if long_by_one else 0)
    return bytes([step, flags]) + struct.pack(">H", len(payload)) + payload


def step_raw(datagram):
    return bytes([3]) + struct.pack(">H", len(datagram)) + datagram


TIMEOUT = bytes([1])


def engine_sequence():
    write("engine_sequence", "discover", step_request("discover") + step_reply("discover")
          + step_reply("discover", sender=1) + TIMEOUT)
    session = (step_request("discover") + step_reply("discover") + TIMEOUT + step_request("login") + step_reply("login")
               + step_request("get") + step_reply("get"))
    write("engine_sequence", "session_wireless", session + step_request("wl", copy=True) + step_reply("set")
          + step_reply("set", sender=1) + step_request("get") + step_reply("get_long") + step_request("logout", wait0=True))
    write("engine_sequence", "session_lan", session + step_request("ip", copy=True) + TIMEOUT + step_request("logout", wait0=True)
          + step_request("login") + step_reply("login") + step_request("ip") + step_reply("set"))
    write("engine_sequence", "wps_events", session + step_request("pbc") + step_reply("set") + step_reply("event")
          + step_request("pin") + step_reply("truncated") + TIMEOUT)
    write("engine_sequence", "login_refused_password", bytes([2, 1]) + step_request("login") + step_reply("login_refused")
          + step_request("login") + TIMEOUT + step_request("logout") + step_reply("logout"))
    write("engine_sequence", "stray_replies", step_reply("set") + step_reply("login", sender=2) + step_reply("get", sender=3)
          + step_reply("logout", long_by_one=True) + step_raw(packet(OP_LOGIN, PAYLOADS["login"][1], key=PASSWORDS[0]))
          + step_raw(b"SWP1234"))


def threadini():
    with open(os.path.join(ROOT, "dist", "QLMSetup.ini"), "rb") as f:
        write("threadini", "dist_sample", f.read())
    write("threadini", "rules", b"; comment\r\n[Product]\r\n  ShortName = \"QLM-205WX\" \r\nshortname=second\r\n"
          b"[product]\nMsgTitle=\n[Setting]\nSkipLicense=yes\nSkipTutorial=0x1\nNonWorking=-0x80000000\n"
          b"[Message]\nER_CONNECT='single'\nMSG_Exit=\"unmatched\n[Bad\n[Sec]tion]\nk=v=w\n=empty name\n")
    write("threadini", "utf8_bom", b"\xef\xbb\xbf[Product]\nAppTitle=Caf\xc3\xa9\n[Gr\xc3\xbc\xc3\x9fe]\nK=1\n")
    write("threadini", "utf16le", "\ufeff[Product]\r\nAppTitle=Unicode\r\n[Setting]\r\nSSID=wl\r\n".encode("utf-16-le"))
    write("threadini", "ansi_long", b"[String]\nSecurityWEP=\xe9\xe8" + b"x" * 2100 + b"\nWEP64=2147483647\nWEP128=-2147483648\n")
    write("threadini", "no_newline", b"[A]\nk=1\x00\n[B]k2=2")


def utility():
    texts = [b"10, 20,abc, 30 40", b"-2147483648", b"2147483648", b"0x80000000", b"-0x80000000", b"$FFFFFFFF",
             b"  +7 ", b"192.168.0.1", b"255.255.255.255", b"1.2.3", b"01.002.3.256", b"",
             b"00:1A:2B:3C:4D:5E", b" 00-1a-2b-3c-4d-5e ", b"00:1A:2B:3C:4D:5G", b"\"1,2\",3,\"\"\"4\"", b"1\t2\r\n3\x004",
             b"\xff\xfe\xe9", b"\xc3\xa9 1, 2"]
    for i, t in enumerate(texts):
        write("utility", "text%02d" % i, t)


def bmp(width, height):
    row = (width * 3 + 3) & ~3
    pixels = b"".join(bytes([(x * 40) & 0xFF, (y * 80) & 0xFF, 0x80]) for y in range(height) for x in range(width))
    rows = b"".join(pixels[y * width * 3:(y + 1) * width * 3].ljust(row, b"\0") for y in range(height))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 54) + info + rows


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"".join(bytes([x * 60 & 0xFF, y * 90 & 0xFF, 0x40]) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


GIF_1X1 = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")


def formres():
    # One byte picking the picture type (0 bitmap, 1 JPEG, 2 PNG, 3 GIF), then the file.
    write("formres", "bitmap", b"\x00" + bmp(5, 3))
    with open(os.path.join(ROOT, "resources", "skin", "ImgBGProgress.jpg"), "rb") as f:
        write("formres", "jpeg", b"\x01" + f.read())
    write("formres", "png", b"\x02" + png(4, 3))
    write("formres", "gif", b"\x03" + GIF_1X1)
    write("formres", "bitmap_as_jpeg", b"\x01" + bmp(2, 2))
    write("formres", "bitmap_huge_header", b"\x00" + bmp(2, 2)[:18] + struct.pack("<ii", 60000, 60000) + bmp(2, 2)[26:])


def license_():
    # One byte picking the file name (0 .rtf, 1 .txt, 2 .htm), then the file.
    rtf = (rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Tahoma;}}{\colortbl;\red0\green0\blue0;}"
           rb"{\*\generator Writer;}\uc1\pard\b License Agreement\b0\par "
           rb"Use of the \i software\i0  is \ul subject\ulnone  to these terms.\par "
           rb"Caf\'e9 \u8364? \{braces\} \\ backslash\line end{\pict\pngblip 89504e47}}")
    write("license", "rtf", b"\x00" + rtf)
    write("license", "rtf_named_txt", b"\x01" + rtf)
    with open(os.path.join(ROOT, "dist", "License.txt"), "rb") as f:
        write("license", "plain", b"\x01" + f.read())
    write("license", "plain_bom", b"\x01\xef\xbb\xbfLicence: caf\xc3\xa9\n")
    write("license", "ansi", b"\x01Licence: caf\xe9 \x80\n")
    write("license", "html", b"\x02<html><body><b>License</b><p>terms &amp; conditions</p><script>x</script></body></html>")
    write("license", "rtf_unbalanced", b"\x00{\\rtf1{{{{\\b\\u-3? \\uc0\\u65\\'zz\\bin5 x}")


def ctlplan():
    write("ctlplan", "csv", b"mac,password,lan,ip,mask,gateway,ssid,security,key\n# floor 1\n"
          b"02:51:4C:00:00:01,qovex,static,192.168.0.50,255.255.255.0,192.168.0.1,office,wpa-psk,long pass phrase\n"
          b"02-51-4c-00-00-02,,dhcp,,,,lab,wep,0123456789\n"
          b"02:51:4C:00:00:03,\"p,w\",,,,,\"a \"\"b\"\"\nc\",none,\n"
          b"02:51:4C:00:00:01,x,static,10.0.0.2,255.0.255.0,0.0.0.0,,,\n")
    write("ctlplan", "csv_semicolon_ansi", b"\xef\xbb\xbfMAC;SSID;Security;WEP-Key;Auth\r\n02:51:4C:00:00:0A;Caf\xe9;wep;abcdefabcdefabcdefabcdefab;shared\r\n")
    write("ctlplan", "csv_short_rows", b"mac,lan,ip\n02:51:4C:00:00:01,dhcp\n02:51:4C:00:00:02,static,10.0.0.1,x\n\"open")
    write("ctlplan", "json", b'[\n {"mac": "02:51:4C:00:00:01", "lan": "static", "ip": "10.1.2.3", "mask": "255.255.0.0",'
          b' "gateway": "10.1.0.1", "ssid": "x [\\"y\\"]", "security": "wpa-psk", "psk": "' + b"a" * 64 + b'"},\n'
          b' 42, {"mac": "02:51:4C:00:00:02", "lan": true}, {"mac": null, "comment": "c"}\n]\n')
    write("ctlplan", "json_broken", b'[{"mac": "02:51:4C:00:00:01",\n "lan" "dhcp"}')


if __name__ == "__main__":
    procrecvdata()
    engine_sequence()
    threadini()
    utility()
    formres()
    license_()
    ctlplan()
