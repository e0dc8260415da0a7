#!/usr/bin/python3
"""Writes with an independent DXF library (ezdxf) the drawing a listing describes, so that the
DWG reader's result can be checked against the DXF reader's on the same content.

  ezdxf_same_drawing.py LISTING OUT.dxf
      LISTING holds one layer or entity a line:
        LAYER name colour
        LINE layer x1 y1 z1 x2 y2 z2
        CIRCLE layer x y z radius
        ARC layer x y z radius start end          (angles in degrees)
        ELLIPSE layer x y z mx my mz ratio start end
        LWPOLYLINE layer closed x y bulge ...
        POLYLINE2D layer closed x y ...
        3DFACE layer x y z (four corners)
        SOLID layer x y (four corners)
"""
import sys

import ezdxf


def numbers(words):
    return [float(w) for w in words]


def main(listing, out):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    with open(listing) as lines:
        for line in lines:
            words = line.split()
            if not words:
                continue
            kind, rest = words[0], words[1:]
            if kind == "LAYER":
                doc.layers.new(rest[0]).color = int(rest[1])
                continue
            attribs = {"layer": rest[0]}
            v = numbers(rest[1:])
            if kind == "LINE":
                msp.add_line(v[0:3], v[3:6], dxfattribs=attribs)
            elif kind == "CIRCLE":
                msp.add_circle(v[0:3], v[3], dxfattribs=attribs)
            elif kind == "ARC":
                msp.add_arc(v[0:3], v[3], v[4], v[5], dxfattribs=attribs)
            elif kind == "ELLIPSE":
                msp.add_ellipse(v[0:3], major_axis=v[3:6], ratio=v[6], start_param=v[7], end_param=v[8],
                                dxfattribs=attribs)
            elif kind == "LWPOLYLINE":
                points = [(v[i], v[i + 1], 0, 0, v[i + 2]) for i in range(1, len(v), 3)]
                msp.add_lwpolyline(points, format="xyseb", close=bool(v[0]), dxfattribs=attribs)
            elif kind == "POLYLINE2D":
                points = [(v[i], v[i + 1]) for i in range(1, len(v), 2)]
                msp.add_polyline2d(points, close=bool(v[0]), dxfattribs=attribs)
            elif kind == "3DFACE":
                msp.add_3dface([v[0:3], v[3:6], v[6:9], v[9:12]], dxfattribs=attribs)
            elif kind == "SOLID":
                msp.add_solid([v[0:2], v[2:4], v[4:6], v[6:8]], dxfattribs=attribs)
    doc.saveas(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
