#!/usr/bin/env python3
"""Writes content/models/cottage.glb, the textured model of the cottage level.

Everything is made here: the meshes (boxes, a roof prism, a vane), and the
textures, painted pixel by pixel and stored as PNG inside the file. The
model shows what our glTF reader takes: several primitives per mesh with
their own materials, a normal map without tangents, a texture transform,
vertex colours, masked, blended and double-sided materials, emission, and
samplers. Parts that differ between the two views are nodes of their own,
unit-sized and placed by their node, so that a level's box collider fits.

Run from anywhere: python3 scripts/make-cottage.py
"""

import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "content", "models", "cottage.glb")


class Noise:
    """A small linear congruential generator: the same pixels on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x7FFFFFFF


def png(width, height, pixel):
    """PNG bytes of an RGBA image; pixel(x, y) gives (r, g, b, a), y from the top."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(c))) for c in pixel(x, y)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


# >>textures

def bricks():
    noise = Noise(7)
    shades = [noise.next() for _ in range(64)]

    def pixel(x, y):
        row = y // 16
        shift = 16 if row % 2 else 0
        col = ((x + shift) % 64) // 32
        mortar = y % 16 < 2 or (x + shift) % 32 < 2
        if mortar:
            return (200, 192, 178, 255)
        s = shades[(row * 2 + col) % 64]
        grain = Noise(x * 131 + y * 71).next() * 18
        return (150 + 40 * s + grain, 62 + 20 * s + grain / 2, 48 + 10 * s, 255)

    return png(64, 64, pixel)


def brick_normals():
    """Mortar lines sunk into the wall: their edges lean toward the bricks."""

    def pixel(x, y):
        shift = 16 if (y // 16) % 2 else 0
        u = (x + shift) % 32
        v = y % 16
        nx = -0.6 if u == 2 else (0.6 if u == 1 else 0.0)
        ny = 0.6 if v == 2 else (-0.6 if v == 1 else 0.0)
        length = math.sqrt(nx * nx + ny * ny + 1)
        return (128 + 127 * nx / length, 128 + 127 * ny / length, 128 + 127 / length, 255)

    return png(64, 64, pixel)


def roof_tiles():
    def pixel(x, y):
        row = y // 8
        edge = y % 8
        shift = 8 if row % 2 else 0
        seam = (x + shift) % 16 == 0
        shade = 0.65 + 0.35 * (edge / 7)
        if seam:
            shade *= 0.6
        return (170 * shade, 60 * shade, 45 * shade, 255)

    return png(32, 32, pixel)


def planks(base):
    def pixel(x, y):
        plank = x // 8
        seam = x % 8 == 0
        grain = math.sin(y * 0.7 + plank * 2.1 + math.sin(x * 1.3) * 0.8) * 0.12
        shade = (0.6 if seam else 1.0) * (0.9 + grain)
        return (base[0] * shade, base[1] * shade, base[2] * shade, 255)

    return png(32, 64, pixel)


def stones():
    """Cobbles in offset rows, rounded at their corners, each its own grey."""
    noise = Noise(11)
    shades = [0.75 + 0.25 * noise.next() for _ in range(32)]

    def pixel(x, y):
        row = y // 8
        shift = 5 if row % 2 else 0
        u = (x + shift) % 10
        v = y % 8
        column = ((x + shift) // 10) % 4
        cu = min(u, 9 - u)
        cv = min(v, 7 - v)
        if cu == 0 or cv == 0 or (cu + cv < 3):
            return (85, 82, 78, 255)
        s = shades[(row * 4 + column) % 32] * (0.92 + 0.08 * noise.next())
        return (150 * s, 146 * s, 138 * s, 255)

    return png(40, 32, pixel)


def grass():
    noise = Noise(3)

    def pixel(x, y):
        n = noise.next()
        return (70 + 40 * n, 130 + 50 * n, 50 + 20 * n, 255)

    return png(32, 32, pixel)


def window(glow):
    """A white frame and four panes; the panes' alpha lets the glass primitive show."""

    def pixel(x, y):
        frame = x < 3 or x > 28 or y < 3 or y > 28 or 14 <= x <= 17 or 14 <= y <= 17
        if frame:
            return (235, 235, 228, 255)
        if glow:
            return (255, 205, 110, 255)
        return (0, 0, 0, 0)

    return png(32, 32, pixel)


def sign(checks):
    """A board with rounded corners cut out (alpha 0) for a masked material."""

    def pixel(x, y):
        cx = min(x, 63 - x)
        cy = min(y, 23 - y)
        if cx < 4 and cy < 4 and (4 - cx) ** 2 + (4 - cy) ** 2 > 16:
            return (0, 0, 0, 0)
        border = cx < 3 or cy < 3
        if border:
            return (80, 50, 30, 255)
        if checks:
            return (240, 200, 60, 255) if ((x // 6) + (y // 6)) % 2 else (60, 60, 70, 255)
        # An arrow pointing right.
        arrow = (20 <= x <= 40 and 10 <= y <= 13) or (40 <= x <= 48 and abs(y - 11.5) <= 48 - x and abs(y - 11.5) <= 8)
        return (40, 40, 50, 255) if arrow else (240, 200, 60, 255)

    return png(64, 24, pixel)


def metal():
    def pixel(x, y):
        slot = 10 <= y <= 12 and 6 <= x <= 25
        rivet = (x in (3, 28)) and (y in (3, 28))
        if slot or rivet:
            return (40, 40, 45, 255)
        return (60 + x, 90 + x, 150 + x // 2, 255)

    return png(32, 32, pixel)


def flowers():
    noise = Noise(5)
    blooms = [(noise.next() * 32, noise.next() * 16, noise.next()) for _ in range(10)]

    def pixel(x, y):
        for bx, by, hue in blooms:
            if (x - bx) ** 2 + (y - by) ** 2 < 5:
                return (230, 80 + 150 * hue, 120 + 100 * (1 - hue), 255)
        return (60, 120 + (y % 4) * 10, 50, 255)

    return png(32, 16, pixel)


# >>meshes

class Mesh:
    """Vertices of one primitive: glTF coordinates, counter-clockwise fronts."""

    def __init__(self):
        self.positions, self.normals, self.uvs, self.colors, self.indices = [], [], [], [], []

    def quad(self, corners, normal, uv_size, color=None):
        base = len(self.positions)
        su, sv = uv_size
        for corner, uv in zip(corners, [(0, sv), (su, sv), (su, 0), (0, 0)]):
            self.positions.append(corner)
            self.normals.append(normal)
            self.uvs.append(uv)
            self.colors.append(color or (1, 1, 1, 1))
        self.indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    def triangle(self, corners, normal, uvs):
        base = len(self.positions)
        for corner, uv in zip(corners, uvs):
            self.positions.append(corner)
            self.normals.append(normal)
            self.uvs.append(uv)
            self.colors.append((1, 1, 1, 1))
        self.indices += [base, base + 1, base + 2]


def add(a, b, s=1.0):
    return tuple(x + y * s for x, y in zip(a, b))


def box(size=(1, 1, 1), center=(0, 0, 0), uv_per_unit=(1, 1), top_color=None, mesh=None):
    """A box; each face's texture coordinates run with its size times uv_per_unit."""
    mesh = mesh or Mesh()
    half = [s / 2 for s in size]
    # (normal, u axis, v axis): cross(u, v) = normal, so corners run counter-clockwise from outside.
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1))]
    for n, u, v in faces:
        c = add(center, tuple(n[i] * half[i] for i in range(3)))
        hu = tuple(u[i] * half[i] for i in range(3))
        hv = tuple(v[i] * half[i] for i in range(3))
        corners = [add(add(c, hu, -1), hv, -1), add(add(c, hu), hv, -1), add(add(c, hu), hv), add(add(c, hu, -1), hv)]
        length_u = 2 * math.sqrt(sum(x * x for x in hu))
        length_v = 2 * math.sqrt(sum(x * x for x in hv))
        color = top_color if n == (0, 1, 0) else None
        mesh.quad(corners, n, (length_u * uv_per_unit[0], length_v * uv_per_unit[1]), color)
    return mesh


def prism(size, center, uv_per_unit):
    """A roof: the ridge along x, the slopes down to z = +-size.z/2 at the bottom."""
    mesh = Mesh()
    w, h, d = size[0] / 2, size[1] / 2, size[2] / 2
    cx, cy, cz = center
    apex_l, apex_r = (cx - w, cy + h, cz), (cx + w, cy + h, cz)
    slope = math.sqrt(h * h * 4 + d * d)
    for side in (1, -1):
        eave_l, eave_r = (cx - w, cy - h, cz + side * d), (cx + w, cy - h, cz + side * d)
        n = (0, d / slope, side * 2 * h / slope)
        length = math.hypot(n[1], n[2])
        n = (0, n[1] / length, n[2] / length)
        corners = [eave_l, eave_r, apex_r, apex_l] if side > 0 else [eave_r, eave_l, apex_l, apex_r]
        mesh.quad(corners, n, (2 * w * uv_per_unit[0], slope * uv_per_unit[1]))
    for side in (1, -1):
        x = cx + side * w
        corners = [(x, cy - h, cz - side * d), (x, cy - h, cz + side * d), (x, cy + h, cz)]
        mesh.triangle(corners, (side, 0, 0), [(0, 1), (1, 1), (0.5, 0)])
    return mesh


def vane():
    """An arrow on a pole, flat in x-y: drawn from both sides."""
    mesh = Mesh()
    quad = lambda x0, y0, x1, y1: mesh.quad([(x0, y0, 0), (x1, y0, 0), (x1, y1, 0), (x0, y1, 0)], (0, 0, 1), (1, 1))
    quad(-0.03, -0.5, 0.03, 0.3)
    quad(-0.45, 0.18, 0.25, 0.24)
    mesh.triangle([(0.25, 0.08, 0), (0.5, 0.21, 0), (0.25, 0.34, 0)], (0, 0, 1), [(0, 1), (1, 0.5), (0, 0)])
    mesh.triangle([(-0.5, 0.1, 0), (-0.35, 0.21, 0), (-0.5, 0.32, 0)], (0, 0, 1), [(0, 1), (1, 0.5), (0, 0)])
    return mesh


# >>file

class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "scripts/make-cottage.py"},
                    "extensionsUsed": ["KHR_texture_transform", "KHR_materials_emissive_strength"],
                    "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [],
                    "textures": [], "images": [], "samplers": [], "accessors": [], "bufferViews": []}
        self.bin = bytearray()

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, width):
        flat = [c for v in values for c in v] if width > 1 else list(values)
        if kind == "SCALAR":
            data, component = struct.pack("<%dH" % len(flat), *flat), 5123
        else:
            data, component = struct.pack("<%df" % len(flat), *flat), 5126
        entry = {"bufferView": self.view(data, 34963 if kind == "SCALAR" else 34962), "componentType": component,
                 "count": len(values), "type": kind}
        if kind == "VEC3" and width == 3:
            entry["min"] = [min(v[i] for v in values) for i in range(3)]
            entry["max"] = [max(v[i] for v in values) for i in range(3)]
        self.doc["accessors"].append(entry)
        return len(self.doc["accessors"]) - 1

    def image(self, data):
        self.doc["images"].append({"bufferView": self.view(data), "mimeType": "image/png"})
        return len(self.doc["images"]) - 1

    def texture(self, image, sampler=None):
        entry = {"source": image}
        if sampler is not None:
            entry["sampler"] = sampler
        self.doc["textures"].append(entry)
        return len(self.doc["textures"]) - 1

    def material(self, name, **fields):
        fields["name"] = name
        self.doc["materials"].append(fields)
        return len(self.doc["materials"]) - 1

    def mesh(self, name, parts, vertex_colors=False):
        """parts: (Mesh, material) per primitive."""
        primitives = []
        for mesh, material in parts:
            attributes = {"POSITION": self.accessor(mesh.positions, "VEC3", 3),
                          "NORMAL": self.accessor(mesh.normals, "VEC3", 3),
                          "TEXCOORD_0": self.accessor(mesh.uvs, "VEC2", 2)}
            if vertex_colors:
                attributes["COLOR_0"] = self.accessor(mesh.colors, "VEC4", 4)
            primitives.append({"attributes": attributes, "indices": self.accessor(mesh.indices, "SCALAR", 1),
                               "material": material})
        self.doc["meshes"].append({"name": name, "primitives": primitives})
        return len(self.doc["meshes"]) - 1

    def node(self, name, mesh, translation=(0, 0, 0), scale=(1, 1, 1), rotation=None):
        entry = {"name": name, "mesh": mesh, "translation": list(translation)}
        if scale != (1, 1, 1):
            entry["scale"] = list(scale)
        if rotation:
            entry["rotation"] = list(rotation)
        self.doc["nodes"].append(entry)
        self.doc["scenes"][0]["nodes"].append(len(self.doc["nodes"]) - 1)

    def glb(self):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.doc, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
                struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))


def main():
    g = Gltf()
    nearest = len(g.doc["samplers"])
    g.doc["samplers"].append({"magFilter": 9728, "minFilter": 9984, "wrapS": 33071, "wrapT": 33071})
    clamped = len(g.doc["samplers"])
    g.doc["samplers"].append({"magFilter": 9729, "minFilter": 9987, "wrapS": 33071, "wrapT": 33071})

    tex = {name: g.texture(g.image(data), sampler) for name, data, sampler in [
        ("bricks", bricks(), None), ("brickNormals", brick_normals(), None), ("roof", roof_tiles(), None),
        ("wood", planks((150, 105, 65)), None), ("paint", planks((60, 110, 170)), None), ("stones", stones(), None),
        ("grass", grass(), None), ("window", window(False), clamped), ("windowLit", window(True), clamped),
        ("signArrow", sign(False), nearest), ("signChecks", sign(True), nearest), ("metal", metal(), None),
        ("flowers", flowers(), None)]}

    def textured(name, texture, **extra):
        pbr = {"baseColorTexture": {"index": tex[texture]}, "roughnessFactor": extra.pop("roughness", 0.9),
               "metallicFactor": 0}
        return g.material(name, pbrMetallicRoughness=pbr, **extra)

    brick = textured("Brick", "bricks", normalTexture={"index": tex["brickNormals"], "scale": 1.0})
    roof = textured("RoofTiles", "roof", roughness=0.6)
    wood = textured("Wood", "wood")
    paint = textured("BluePaint", "paint", roughness=0.4)
    stone = textured("Stone", "stones")
    lawn = g.material("Lawn", pbrMetallicRoughness={
        "baseColorTexture": {"index": tex["grass"],
                             "extensions": {"KHR_texture_transform": {"scale": [6, 6]}}},
        "roughnessFactor": 1, "metallicFactor": 0})
    frame = textured("WindowFrame", "window", alphaMode="MASK", alphaCutoff=0.5)
    frame_lit = textured("WindowFrameLit", "windowLit", emissiveTexture={"index": tex["windowLit"]},
                         emissiveFactor=[0.5, 0.4, 0.2], extensions={"KHR_materials_emissive_strength": {"emissiveStrength": 1.5}})
    glass = g.material("Glass", alphaMode="BLEND", pbrMetallicRoughness={
        "baseColorFactor": [0.3, 0.45, 0.6, 0.75], "roughnessFactor": 0.05, "metallicFactor": 0})
    board_arrow = textured("SignArrow", "signArrow", alphaMode="MASK")
    board_checks = textured("SignChecks", "signChecks", alphaMode="MASK")
    steel = textured("Mailbox", "metal", roughness=0.3)
    blooms = textured("Flowers", "flowers")
    iron = g.material("Iron", doubleSided=True, pbrMetallicRoughness={
        "baseColorFactor": [0.15, 0.15, 0.17, 1], "roughnessFactor": 0.4, "metallicFactor": 1})

    # The house: walls of brick on a stone footing, one mesh of two primitives.
    walls = box((4, 2.1, 3), (0, -0.75, 0), (1, 2))
    footing = box((4.2, 0.35, 3.2), (0, -1.975, 0), (1.5, 1.5))
    g.node("House", g.mesh("House", [(walls, brick), (footing, stone)]))
    g.node("Roof", g.mesh("Roof", [(prism((4.5, 1.6, 3.5), (0, 1.1, 0), (1.2, 1.2)), roof)]))
    g.node("Lawn", g.mesh("Lawn", [(box((9, 0.3, 8), (0, -2.3, 0), (1 / 9, 1 / 8)), lawn)]))
    g.node("Path", g.mesh("Path", [(box((1.1, 0.06, 2.4), (0, -2.13, -2.8), (1, 1)), stone)]))

    unit = lambda uv=(1, 1): box((1, 1, 1), (0, 0, 0), uv)
    # Doors: wood (upper view) and blue paint (lower view), in one place.
    door = g.mesh("Door", [(unit((1, 1)), wood)])
    g.node("DoorWood", door, (0, -1.12, -1.53), (0.8, 1.35, 0.08))
    g.node("DoorBlue", g.mesh("DoorBlue", [(unit((1, 1)), paint)]), (0, -1.12, -1.53), (0.8, 1.35, 0.08))
    # Windows: a frame with its panes cut out, over blended glass.
    pane = lambda: box((0.9, 0.9, 0.2), (0, 0, 0), (1, 1))
    window_dark = g.mesh("Window", [(unit(), frame), (pane(), glass)])
    g.node("WindowRight", window_dark, (1.25, -0.55, -1.52), (0.75, 0.75, 0.08))
    g.node("WindowDark", window_dark, (-1.25, -0.55, -1.52), (0.75, 0.75, 0.08))
    g.node("WindowLit", g.mesh("WindowLit", [(unit(), frame_lit), (pane(), glass)]), (-1.25, -0.55, -1.52),
           (0.75, 0.75, 0.08))
    # Signs over the door.
    g.node("SignArrow", g.mesh("SignArrow", [(unit(), board_arrow)]), (0, 0.02, -1.56), (1.0, 0.38, 0.05))
    g.node("SignChecks", g.mesh("SignChecks", [(unit(), board_checks)]), (0, 0.02, -1.56), (1.0, 0.38, 0.05))
    # Upper view only: a chimney and a flower box; lower view only: a mailbox and a weather vane.
    g.node("Chimney", g.mesh("Chimney", [(unit((0.5, 1.2)), brick)]), (1.2, 1.75, -0.6), (0.5, 1.4, 0.5))
    flower_box = box((1, 1, 1), (0, 0, 0), (1, 1), top_color=(1.0, 0.85, 0.85, 1))
    g.node("FlowerBox", g.mesh("FlowerBox", [(flower_box, blooms)], vertex_colors=True), (1.25, -1.08, -1.7),
           (0.85, 0.22, 0.3))
    post = box((0.22, 0.6, 0.22), (0, -0.2, 0), (1, 1))
    letterbox = box((1, 0.4, 1), (0, 0.3, 0), (1, 1))
    g.node("Mailbox", g.mesh("Mailbox", [(post, wood), (letterbox, steel)]), (-2.7, -1.55, -2.2), (0.45, 1.1, 0.55))
    quarter = math.sin(math.pi / 8)
    g.node("Vane", g.mesh("Vane", [(vane(), iron)]), (-1.3, 2.35, 0), (1.2, 0.9, 1),
           (0, quarter, 0, math.cos(math.pi / 8)))

    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as out:
        out.write(g.glb())
    print(OUT, os.path.getsize(OUT), "bytes")


if __name__ == "__main__":
    main()
