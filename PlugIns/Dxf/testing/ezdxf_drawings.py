#!/usr/bin/python3
"""Drawings made by an independent DXF library (ezdxf) for checking the Dxf plug-in's reader.

  ezdxf_drawings.py FOLDER
      writes R12, R2000 and R2018 drawings, each as ASCII and as binary DXF, and beside each
      NAME.dxf a NAME.txt listing what ezdxf reads back from it, one entity a line:
      KIND LAYER X Y Z COUNT (a characteristic point and a count, per kind below).
  ezdxf_drawings.py --large FILE MEGABYTES
      writes one ASCII R2000 drawing of about that size and prints the processor and the
      wall-clock seconds ezdxf's readfile takes to read it back.
  ezdxf_drawings.py --saveas FILE COPY
      reads FILE and prints the processor and the wall-clock seconds ezdxf's saveas takes to
      write it as COPY, and COPY's size in bytes.
"""
import math
import os
import sys
import time

import ezdxf

LAYERS = [("Walls", 1), ("Pipes", 5), ("Hidden", -3)]


def add_layers(doc):
    for name, colour in LAYERS:
        layer = doc.layers.new(name)
        layer.color = abs(colour)
        if colour < 0:
            layer.off()


def fill(msp, version, shift):
    """A few entities of every kind the version knows, moved by shift."""
    s = shift
    msp.add_line((s + 0.125, 1.5, 0.25), (s + 4, -2, 1), dxfattribs={"layer": "Walls"})
    msp.add_circle((s + 3, 4, 0), 2.5, dxfattribs={"layer": "Pipes"})
    msp.add_arc((s - 1, 2, 0), 1.75, 30, 250, dxfattribs={"layer": "Walls", "color": 3})
    msp.add_solid([(s, 0), (s + 1, 0), (s, 1), (s + 1, 1)], dxfattribs={"layer": "Hidden"})
    msp.add_3dface([(s, 0, 0), (s + 1, 0, 0), (s + 1, 1, 1), (s, 1, 1)], dxfattribs={"layer": "Pipes"})
    msp.add_3dface([(s, 0, 0), (s + 1, 1, 1), (s, 1, 1)], dxfattribs={"layer": "Pipes"})
    msp.add_polyline2d([(s, 0), (s + 2, 0.5), (s + 3, 3)], dxfattribs={"layer": "Walls"})
    msp.add_polyline3d([(s, 0, 1), (s + 2, 0.5, 2), (s + 3, 3, 3)], dxfattribs={"layer": "Pipes"})
    if version != "R12":
        msp.add_lwpolyline([(s, 0), (s + 2, 0), (s + 2, 2), (s, 2)], close=True, dxfattribs={"layer": "Walls"})
        msp.add_ellipse((s + 5, 5, 0), major_axis=(3, 1, 0), ratio=0.5, start_param=0.5, end_param=4,
                        dxfattribs={"layer": "Pipes"})
        msp.add_open_spline([(s, 0, 0), (s + 1, 2, 0), (s + 3, 2, 1), (s + 4, 0, 0), (s + 6, 1, 0)], degree=3,
                            dxfattribs={"layer": "Walls"})


def describe(entity):
    """KIND LAYER X Y Z COUNT as the reader's check compares it, or None for kinds not checked."""
    kind = entity.dxftype()
    layer = entity.dxf.layer
    if kind == "LINE":
        p, n = entity.dxf.start, 2
    elif kind == "CIRCLE":
        p, n = entity.dxf.center, 1
    elif kind in ("ARC", "ELLIPSE"):
        p, n = entity.start_point, 1
    elif kind == "SOLID":
        p, n = entity.dxf.vtx0, len(entity.vertices())
    elif kind == "3DFACE":
        p, n = entity.dxf.vtx0, 1
    elif kind == "LWPOLYLINE":
        x, y = entity.get_points("xy")[0]
        p, n = (x, y, entity.dxf.elevation), len(entity)
    elif kind == "POLYLINE":
        kind = "Polyline 3D" if entity.is_3d_polyline else "Polyline 2D"
        p, n = entity.vertices[0].dxf.location, len(entity.vertices)
    elif kind == "SPLINE":
        p, n = entity.control_points[0], len(entity.control_points)
    else:
        return None
    return "%s %s %.17g %.17g %.17g %d" % (kind.replace(" ", "_"), layer, p[0], p[1], p[2], n)


def write_checked(folder):
    for version in ("R12", "R2000", "R2018"):
        doc = ezdxf.new(version)
        add_layers(doc)
        fill(doc.modelspace(), version, 0.0)
        for form in ("asc", "bin"):
            name = os.path.join(folder, "%s-%s" % (version, form))
            doc.saveas(name + ".dxf", fmt=form)
            back = ezdxf.readfile(name + ".dxf")
            lines = [d for d in (describe(e) for e in back.modelspace()) if d]
            with open(name + ".txt", "w") as out:
                out.write("\n".join(lines) + "\n")


def write_large(path, megabytes):
    doc = ezdxf.new("R2000")
    add_layers(doc)
    msp = doc.modelspace()
    # About 2.6 kB of drawing a round.
    for i in range(int(megabytes * 1e6) // 2570):
        fill(msp, "R2000", float(i))
    doc.saveas(path)
    cpu, wall = time.process_time(), time.perf_counter()
    ezdxf.readfile(path)
    print("%.3f %.3f" % (time.process_time() - cpu, time.perf_counter() - wall))


def time_saveas(path, copy):
    doc = ezdxf.readfile(path)
    cpu, wall = time.process_time(), time.perf_counter()
    doc.saveas(copy)
    print("%.3f %.3f %d" % (time.process_time() - cpu, time.perf_counter() - wall, os.path.getsize(copy)))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--large":
        write_large(sys.argv[2], float(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "--saveas":
        time_saveas(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 2:
        write_checked(sys.argv[1])
    else:
        sys.exit(__doc__)
