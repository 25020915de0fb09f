"""Screenshots of an X display: read from `xwd -root` output, looked at pixel by pixel and saved
as PNG. Standard library only."""

import struct
import subprocess
import zlib

_HEADER_FIELDS = 25
_COLOR_ENTRY_BYTES = 12


class Screenshot:
    """An RGB image of the whole screen. Pixels are (r, g, b) tuples; (0, 0) is the top left."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self._rgb = rgb  # bytes, 3 per pixel, row by row

    @classmethod
    def take(cls, display):
        data = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                              check=True, capture_output=True, timeout=60).stdout
        return cls.from_xwd(data)

    @classmethod
    def from_xwd(cls, data):
        header = struct.unpack(">%dI" % _HEADER_FIELDS, data[:4 * _HEADER_FIELDS])
        (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order,
         _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
         blue_mask, _bits_per_rgb, _entries, ncolors) = header[:20]
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise ValueError("expected a 24- or 32-bit ZPixmap screen dump, got format %d with %d "
                             "bits" % (pixmap_format, bits_per_pixel))
        start = header_size + ncolors * _COLOR_ENTRY_BYTES
        shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask,
                                                                       blue_mask)]
        rgb = bytearray(width * height * 3)
        # 4 bytes a pixel, or 3 while a window of another visual is on the screen.
        size = bits_per_pixel // 8
        if byte_order == 0 and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF):
            # The usual layout, B G R (x) per pixel: copied plane by plane.
            pixels = bytearray()
            for y in range(height):
                pixels += data[start + y * bytes_per_line:start + y * bytes_per_line + size * width]
            rgb[0::3] = pixels[2::size]
            rgb[1::3] = pixels[1::size]
            rgb[2::3] = pixels[0::size]
            return cls(width, height, bytes(rgb))
        out = 0
        for y in range(height):
            row = data[start + y * bytes_per_line:start + y * bytes_per_line + size * width]
            for x in range(0, size * width, size):
                value = int.from_bytes(row[x:x + size], "little" if byte_order == 0 else "big")
                for mask, shift in shifts:
                    rgb[out] = (value & mask) >> shift
                    out += 1
        return cls(width, height, bytes(rgb))

    def __eq__(self, other):
        return (self.width, self.height, self._rgb) == (other.width, other.height, other._rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self._rgb[i:i + 3])

    def column(self, x, y0, y1):
        """The pixels of column x from y0 to y1, both included."""
        return [self.pixel(x, y) for y in range(y0, y1 + 1)]

    def row(self, y, x0, x1):
        return [self.pixel(x, y) for x in range(x0, x1 + 1)]

    def crop(self, x, y, width, height):
        rgb = bytearray()
        for row in range(y, y + height):
            i = 3 * (row * self.width + x)
            rgb += self._rgb[i:i + 3 * width]
        return Screenshot(width, height, bytes(rgb))

    def save_png(self, path):
        raw = bytearray()
        stride = 3 * self.width
        for y in range(self.height):
            raw.append(0)  # no filter
            raw += self._rgb[y * stride:(y + 1) * stride]

        def chunk(kind, payload):
            body = kind + payload
            return struct.pack(">I", len(payload)) + body + struct.pack(
                ">I", zlib.crc32(body) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0,
                                               0)))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            f.write(chunk(b"IEND", b""))
