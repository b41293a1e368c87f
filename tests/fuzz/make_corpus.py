#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus below corpus/: ordinary files of each kind and the hostile
inputs that once crashed, hung or misbehaved. Run it from anywhere; it replaces corpus/."""
import base64, math, pathlib, shutil, struct

root = pathlib.Path(__file__).resolve().parent / "corpus"
shutil.rmtree(root, ignore_errors=True)


def put(kind, name, data):
    folder = root / kind
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def wav(rate, channels, bits, fmt, frames_bytes, declared=None):
    declared = len(frames_bytes) if declared is None else declared
    block = channels * bits // 8
    return (b"RIFF" + struct.pack("<I", 36 + len(frames_bytes)) + b"WAVEfmt "
            + struct.pack("<IHHIIHH", 16, fmt, channels, rate, (rate * block) & 0xFFFFFFFF, block & 0xFFFF, bits)
            + b"data" + struct.pack("<I", declared) + frames_bytes)


def aiff(rate, frames):
    # 80-bit extended sample rate
    exponent = int(math.floor(math.log2(rate)))
    mantissa = int(rate * (1 << (63 - exponent)))
    extended = struct.pack(">HQ", 16383 + exponent, mantissa)
    comm = b"COMM" + struct.pack(">IhIh", 18, 1, len(frames) // 2, 16) + extended
    ssnd = b"SSND" + struct.pack(">III", 8 + len(frames), 0, 0) + frames
    body = b"AIFF" + comm + ssnd
    return b"FORM" + struct.pack(">I", len(body)) + body


def juce_base64(data):
    # JUCE's MemoryBlock::toBase64Encoding: "<size>." then six-bit groups, low bits first.
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return str(len(data)) + "." + "".join(table[(bits >> (6 * i)) & 63] for i in range(count))


def host_chunk(xml):
    text = xml.encode("utf-8", "surrogateescape") if isinstance(xml, str) else xml
    return struct.pack("<II", 0x21324356, len(text) + 1) + text + b"\0"


def deep(tag, depth):
    return "<%s>%s%s</%s>" % (tag, "<a>" * depth, "</a>" * depth, tag)


pcm16 = b"".join(struct.pack("<h", int(12000 * math.sin(i * 0.07))) for i in range(400))
nan_floats = b"".join(struct.pack("<f", v) for v in [float("nan"), float("inf"), -float("inf"), 1e30, 0.5] * 80)
clicks = {
    "pcm16.wav": wav(44100, 1, 16, 1, pcm16),
    "stereo24.wav": wav(48000, 2, 24, 1, bytes(range(256)) * 3),
    "float-nan.wav": wav(44100, 1, 32, 3, nan_floats),
    "rate-50M-size-FFFFFFF0.wav": wav(50000000, 1, 16, 1, bytes(16), 0xFFFFFFF0),
    "size-FFFFFFF0.wav": wav(48000, 1, 16, 1, bytes(16), 0xFFFFFFF0),
    "channels-65535.wav": wav(44100, 65535, 16, 1, bytes(64)),
    "tone.aiff": aiff(44100, pcm16[:400]),
    # Found by the click fuzzer: 485 channels in an extensible header gave JUCE's reader an
    # invalid channel type.
    "extensible-485-channels.wav": bytes.fromhex("524946463400000057415645666d7420f0fffffffeffe501ffff7ffef50502050200100064617461f000012b000000c8010000080019191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919191919524946466406000057191919191919191919191919191919191919191919415645666d7420100000000300010044ac000010b102000400200064617461400600000000c07f0000807f000080ffcaf249710000003f0000c07f0000807f000080ffcaf2524946466406000057415645666d7420160000000300010044ac000010b102000400200064617461400600000000c07f0000807f000080ffcaf249710000003f0000c07f0000807f0000805249464664060000000000000057415645666d7420100000000300010044ac000010b102000400200064617461400600000000c07f0000807f000080ffcaf249710000003f0000c07f0000807f000080ffcaf249710052494646640000005741564566ffffffffffffff036d7420100000000100ffff44ac000078a78658f2ff7100ca0049003f0000c07f0000807f000080ff000000caf249710000003f0000c07f000080027f000080ffcaf24927710000003f0000c07f0000807f"),
}
for name, data in clicks.items():
    put("Click", name, data)

envelope = '<subAmpEnv><point x="0" y="1" c="0"/><point x="0.3" y="0.4" c="-0.5"/><point x="1" y="0" c="0"/></subAmpEnv>'
many_points = "<subAmpEnv>" + "".join('<point x="%g" y="0.5" c="0"/>' % (i / 2000) for i in range(2000)) + "</subAmpEnv>"
states = {
    "ordinary": '<Thud2 outGain="0.5" gate="1" clicksFiles="Factory/Kicks/a.wav;;" subFilePath="User/w.subs" subHasBeenModified="1" '
                'curveFilePath0="User/a.curve" curveHasBeenModified0="0" eqFilePath="User/a.eq" eqHasBeenModified="0" '
                'subWaveformsViewStates="3">' + envelope + "</Thud2>",
    "invalid-utf8-click": b'<Thud2 clicksFiles="Factory/Ton\xe1l/Blip.aiff;;"/>',
    "invalid-utf8-sub": b'<Thud2 subFilePath="Factory/Ton\xe1l/Blip.subs"/>',
    "invalid-utf8-curve": b'<Thud2 curveFilePath0="Factory/Ton\xe1l/Blip.curve"/>',
    "invalid-utf8-eq": b'<Thud2 eqFilePath="Factory/Ton\xe1l/Blip.eq"/>',
    "instruction-then-text": "<Thud2><?x?>s</Thud2>",
    "deep-30000": deep("Thud2", 30000),
    "huge-exponent": '<Thud2 gate="1e9999999999" subWaveformsViewStates="99999999999999999999"/>',
    "many-points": "<Thud2>" + many_points + "</Thud2>",
    "embedded-nan": '<Thud2 clicksFiles="/nonexistent/nan.wav;;"><clickFile0 data="%s"/></Thud2>' % juce_base64(clicks["float-nan.wav"]),
    "embedded-60-bytes": '<Thud2 clicksFiles="/nonexistent/p60.wav;;"><clickFile0 data="%s"/></Thud2>' % juce_base64(clicks["rate-50M-size-FFFFFFF0.wav"]),
    "embedded-dup": '<Thud2 clicksFiles="/nonexistent/dup.wav;;"><clickFile0 data="%s"/></Thud2>' % juce_base64(clicks["pcm16.wav"]),
    "embedded-through-link": '<Thud2 clicksFiles="User/link/p09.wav;;"><clickFile0 data="%s"/></Thud2>' % juce_base64(clicks["pcm16.wav"]),
    "embedded-huge-size": '<Thud2 clicksFiles="x.wav;;"><clickFile0 data="104857600.AAAA"/></Thud2>',
    "parameters-child": '<Thud2><pluginParameters outGain="0.25"/></Thud2>',
}
for name, text in states.items():
    put("StateXml", name + ".xml", text)
    put("HostChunk", name + ".chunk", host_chunk(text))
put("HostChunk", "wrong-magic.chunk", b"xxxxxxxx<Thud2/>")
put("HostChunk", "long-length.chunk", struct.pack("<II", 0x21324356, 0xFFFFFFFF) + b"<Thud2/>")

for name, text in {
    "ordinary": '<subs><partial gain="0.5" freqratio="1"/><partial gain="0.25" freqratio="2"/></subs>',
    "ten-partials": "<subs>" + '<partial gain="0.1" freqratio="3"/>' * 10 + "</subs>",
    "instruction-then-text": "<subs><?x?>s</subs>",
    "deep-30000": deep("subs", 30000),
    "huge-numbers": '<subs><partial gain="1e9999999999" freqratio="-1e9999999999"/></subs>',
    "invalid-utf8": b'<subs><partial gain="0.\xe1"/></subs>',
}.items():
    put("Subs", name + ".subs", text)

for name, text in {
    "ordinary": '<eq><filter q="1" f="100" g="2" bypass="0"/><filter q="0.7" f="1000" g="-3" bypass="1"/></eq>',
    "instruction-then-text": "<eq><?x?>s</eq>",
    "deep-30000": deep("eq", 30000),
    "non-finite": '<eq><filter q="nan" f="inf" g="1e9999999999" bypass="yes"/></eq>',
}.items():
    put("Eq", name + ".eq", text)

for name, text in {
    "ordinary": envelope.replace("subAmpEnv", "env"),
    "many-points": many_points.replace("subAmpEnv", "env"),
    "one-point": '<env><point x="0.5" y="0.5" c="2"/></env>',
    "instruction-then-text": "<env><?x?>s</env>",
    "deep-30000": deep("env", 30000),
}.items():
    put("Curve", name + ".curve", text)

for name, text in {
    "ordinary": '<ThudMidiMap cc7="outGain" cc64="gate;outGain"/>',
    "bad-controllers": '<ThudMidiMap cc99999999999="outGain" cc-1="gate" cc128="gate" ccx="gate"/>',
    "instruction-then-text": "<ThudMidiMap><?x?>s</ThudMidiMap>",
    "deep-30000": deep("ThudMidiMap", 30000),
}.items():
    put("MidiMap", name + ".xml", text)

for name, text in {
    "ordinary": '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="midiMap">\n    <PluginMidiMap cc7="outGain"/>\n  </VALUE>\n'
                '  <VALUE name="defaultUIscaleOption" val="150"/>\n</PROPERTIES>\n',
    "instruction-then-text": "<PROPERTIES><?x?>s</PROPERTIES>",
    "deep-30000": deep("PROPERTIES", 30000),
    "deep-map": '<PROPERTIES><VALUE name="midiMap">' + deep("PluginMidiMap", 60) + "</VALUE></PROPERTIES>",
    "binary": b"PROP\x05\x00\x00\x00\xff\xff",
}.items():
    put("Settings", name + ".settings", text)


def skin_layout(entries):
    return '<?xml version="1.0" encoding="UTF-8"?>\n<thudlayout version="1.0.0">\n' + entries + "\n</thudlayout>\n"


keys = " ".join('%s="key.png"' % k for k in ["blackKeyLeft", "blackKeyCenter", "blackKeyRight", "whiteKeyA", "whiteKeyB", "whiteKeyC",
                                             "whiteKeyD", "whiteKeyE", "whiteKeyF", "whiteKeyG", "firstKey", "lastKey"])
for name, text in {
    "ordinary": skin_layout(
        '<comp name="background" source="bg.png"/>\n'
        '<comp name="knob" source="p.png" hasDisabledImages="1" x="10" y="20" w="34" h="12"/>\n'
        '<comp name="button" source="p.png" x="40" y="10" w="30" h="10"/>\n'
        '<comp name="panel" source="bg.png" x="100" y="100"/>\n<comp name="inner" x="5" y="5" w="20" h="20"/>\n'
        '<comp name="picture" source="p.png" x="1" y="1" w="9" h="9"/>\n'
        '<comp name="keyboard" %s x="4" y="600" w="400" h="40"/>\n' % keys +
        '<comp name="subDisplay" x="960" y="502" w="32" h="26"/>\n'
        '<comp name="knobsTextColour" colour="0xFF102030"/>\n'
        '<comp name="labelFont" source="missing.ttf" height="13"/>\n<comp name="comboBoxFont" source="zero.ttf" height="8"/>'),
    "self-entity": '<?xml version="1.0"?><!DOCTYPE thudlayout [<!ENTITY a "x&a;">]>'
                   '<thudlayout><comp name="knobsTextColour" colour="&a;"/></thudlayout>',
    "closers-in-comment": "<thudlayout><!--" + "</" * 30000 + "-->" + deep("a", 30000) + "</thudlayout>",
    "closers-in-cdata": "<thudlayout><![CDATA[" + "</" * 30000 + "]]>" + deep("a", 30000) + "</thudlayout>",
    "instruction-then-text": "<thudlayout><?x?>s</thudlayout>",
    "huge-rectangles": skin_layout('<comp name="subDisplay" x="0" y="0" w="2000000000" h="100"/>\n'
                                   '<comp name="knob" x="1000" y="600" w="500" h="500"/>\n'
                                   '<comp name="background" source="p.png"/>'),
    "overflowing-numbers": skin_layout('<comp name="button" x="-2147483648" y="4294967296" w="99999999999999999999" h="-1"/>\n'
                                       '<comp name="knob" x="  7px" y="8.9" w="4294967297" h="10"/>\n'
                                       '<comp name="labelFont" height="1e9999999999"/>'),
    "hostile-pictures": skin_layout('<comp name="background" source="bomb.png"/>\n<comp name="knob" source="fifo.png"/>\n'
                                    '<comp name="button" source="zero.png"/>\n<comp name="panel" source="bomb.png"/>\n'
                                    '<comp name="picture" source="/dev/zero"/>\n<comp name="keyboard" whiteKeyA="fifo.png" firstKey="bomb.png"/>'),
    "unnamed-before-background": skin_layout('<comp source="p.png"/>\n<COMP name="background" source="bg.png"/>\n'
                                             '<other name="button" x="1" y="1" w="2" h="2"/>\n<comp name="button" x="3" y="3" w="4" h="4"/>'),
}.items():
    put("SkinLayout", name + ".xml", text)


def thud1_preset(values=None, count=None, name=b"", name_length=None, cut=None):
    values = values or {}
    n = 784 if count is None else count
    body = b"PHXF" + struct.pack("<i", 0) + b"Thd1" + struct.pack("<q", 0) + struct.pack("<i", n)
    body += b"".join(struct.pack("<f", values.get(i, 0.0)) for i in range(max(0, min(n, 784))))
    body += b"clik" + struct.pack("<q", 0) + b"name" + struct.pack("<i", len(name) if name_length is None else name_length) + name
    return body if cut is None else body[:cut]


envelope_records = {0: 1.0, 1: 0.0, 2: 1.0, 3: 40.0, 4: 1.0, 5: 0.4, 6: 0.2, 258: 1.0, 259: 0.0, 260: 1.0, 514: 1.0, 515: 0.6}
for name, data in {
    "ordinary": thud1_preset({**envelope_records, 770: 6.0, 771: 2000.0, 773: 100.0, 774: 50.0, 777: 1.0}, name=b"Bass:Low01.wav"),
    "empty": thud1_preset(count=0),
    "user-click": thud1_preset(name=b"User:Mine.wav"),
    "moved-click": thud1_preset(name=b"Elsewhere:Low01.wav"),
    "leaving-click": thud1_preset(name=b"..:..:..:etc:passwd"),
    "not-utf8-click": thud1_preset(name=b"Bass:\xff\x00Low.wav"),
    "negative-count": thud1_preset(count=-1),
    "huge-count": thud1_preset(count=0x40000000),
    "negative-name": thud1_preset(name=b"x", name_length=-5),
    "long-name": thud1_preset(name=b"x", name_length=0x7FFFFFFF),
    "cut-in-values": thud1_preset(cut=100),
    "cut-in-name": thud1_preset(name=b"Bass:Low01.wav", cut=24 + 784 * 4 + 22),
    "non-finite": thud1_preset({1: float("nan"), 2: float("inf"), 256: float("-inf"), 770: float("nan"), 771: 1e38}),
    "q-limits": thud1_preset({770: -2.0, 771: 44100.0}),
    "not-phxf": b"PHXG" + bytes(40),
}.items():
    put("Thud1Preset", name + ".preset", data)

long_word = "x" * 5000
png_1x1 = base64.b64encode(bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360f8cf000000020001e221bc330000000049454e44ae426082")).decode()
for name, text in {
    "ordinary-news": '[{"id":12,"title":"New kicks","description":"Forty new presets.","date":"2026-11-02T10:00:00Z",'
                     '"url":"https://www.tavorquillon.example/news/12"},{"id":15,"title":"Version 1.1.5","description":"Faster loading."}]',
    "news-with-picture": '[{"id":1,"title":"Picture","small_image_data":"%s"}]' % png_1x1,
    "news-long-words": "[" + ",".join('{"id":%d,"title":"Long","description":"%s"}' % (i, long_word) for i in range(5)) + "]",
    "news-wrong-types": '[{"id":"12","title":7,"description":null,"date":[],"url":{}},1,"x",null]',
    "news-bad-picture": '[{"id":1,"small_image_data":"%s"}]' % base64.b64encode(b"\x89PNG\r\n\x1a\n" + bytes(40)).decode(),
    "versions": '{"latest_version_number_win":"1.1.5","latest_version_release_date_win":"2026-11-03T10:00:00Z",'
                '"latest_beta_version_number_win":"1.1.6b2","latest_version_number_mac":"99999999999.1.1"}',
    "change-log": '{"change_log":"1.1.5\\r\\n- Faster loading\\n- Two new kits","beta_change_log":"Beta."}',
    "change-log-one-word": '{"change_log":"%s"}' % ("x" * 100000),
    "deep": "[" * 40 + "]" * 40,
    "not-json": "<html><body>Maintenance</body></html>",
}.items():
    put("NewsJson", name + ".json", text)


def png(width, height, rows=None, colour_type=6, interlace=0):
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[colour_type]
    if rows is None:
        rows = b"".join(b"\0" + bytes((x * 37 + y * 11) & 0xFF for x in range(width * channels)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, interlace)
    extra = chunk(b"PLTE", bytes(range(48))) if colour_type == 3 else b""
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def gif(width, height, codes, interlaced=False, transparent=None, keep=None, colours=256):
    # One frame with a table of 256 colours; its LZW codes each written 9 bits wide
    # (minimum code size 8), in sub-blocks of 255 bytes.
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x87, 0, 0)
    out += bytes((i * 7 + c * 50) & 0xFF for i in range(colours) for c in range(3))
    if transparent is not None:
        out += bytes([0x21, 0xF9, 4, 1, 0, 0, transparent, 0])
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0) + b"\x08"
    bits = sum((code & 0x1FF) << (9 * i) for i, code in enumerate(codes))
    data = bits.to_bytes((9 * len(codes) + 7) // 8, "little")
    for i in range(0, len(data), 255):
        out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    out += b"\0;"
    return out[:keep] if keep is not None else out


def gif_literals(indices):
    # One literal per pixel, a clear code every 200 so that every code stays 9 bits wide.
    codes = [256]
    for i, index in enumerate(indices):
        if i and i % 200 == 0:
            codes.append(256)
        codes.append(index)
    return codes + [257]


def jpeg_scans(side, refinements):
    # A progressive grey JPEG of side x side: a DC scan, a first AC scan and the refinement
    # scans, each an end-of-band run over every block (2 + refinements scans in all).
    out = b"\xff\xd8\xff\xdb\x00\x43\x00" + bytes([1] * 64)
    out += bytes([0xFF, 0xC2, 0x00, 0x0B, 0x08, side >> 8, side & 0xFF, side >> 8, side & 0xFF, 0x01, 0x01, 0x11, 0x00])
    out += bytes([0xFF, 0xC4, 0x00, 0x14, 0x00, 1] + [0] * 15 + [0x00])
    out += bytes([0xFF, 0xC4, 0x00, 0x14, 0x10, 1] + [0] * 15 + [0xE0])
    out += bytes([0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00]) + bytes(((side // 8) ** 2 + 7) // 8)
    ac_scan = lambda approximation: bytes([0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, approximation, 0x00, 0x01])
    out += ac_scan(0x01) + b"".join(ac_scan(0x10) for _ in range(refinements))
    return out + b"\xff\xd9"


# The pictures' fuzzer: a first byte choosing the limits (bit 0: a skin's) and the format the
# bytes must have (bits 1-2: any, PNG, JPEG, GIF), then the picture.
loop_codes = [256, 0, 300, 301] + [0] * 39 + [259, 0, 259, 257]
pictures = {
    "png-rgba": png(24, 16),
    "png-palette-interlaced": png(9, 7, rows=b"".join(b"\0" + bytes(range(9)) for _ in range(7)), colour_type=3, interlace=1),
    "png-claiming-20000": png(20000, 20000, rows=b""),
    "jpeg-64-scans": jpeg_scans(64, 62),
    "jpeg-65-scans": jpeg_scans(64, 63),
    "gif-interlaced-transparent": gif(10, 9, gif_literals([(i // 10) % 3 for i in range(90)]), True, 2),
    "gif-code-table-loop": gif(64, 64, loop_codes),
    "gif-cut-in-first-block": gif(1024, 1024, gif_literals([1] * 2000), keep=802),
    "gif-cut-in-last-block": gif(64, 64, gif_literals([1] * 4096), keep=4000),
    "gif-end-at-once": gif(64, 64, [257]),
}
small = gif(1, 1, [256, 0, 257])
pictures["gif-frame-60000"] = small[:786] + struct.pack("<HH", 60000, 60000) + small[790:]
for name, data in pictures.items():
    for control, where in ((0, "news"), (1, "skin")):
        put("Image", "%s-%s" % (name, where), bytes([control]) + data)
put("Image", "gif-as-png-skin", bytes([1 | (1 << 1)]) + pictures["gif-interlaced-transparent"])
put("Image", "gif-as-gif-skin", bytes([1 | (3 << 1)]) + pictures["gif-interlaced-transparent"])
put("Image", "jpeg-as-jpeg-skin", bytes([1 | (2 << 1)]) + pictures["jpeg-64-scans"])
