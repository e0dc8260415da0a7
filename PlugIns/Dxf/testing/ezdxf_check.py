#!/usr/bin/python3
"""What an independent DXF library (ezdxf) reads from files the Dxf plug-in wrote.

  ezdxf_check.py FILE...
      for each FILE writes beside it FILE.txt: first the line
          AUDIT ERRORS FIXES UNIQUE
      (the auditor's error and fix counts, 1 when every handle of the model space's entities and
      their vertices is unique), then one line per model-space entity:
          KIND LAYER COLOUR HANDLE N X Y Z ...
      with N points of the entity (per kind below) at full precision.
  The fixed objects of OBJECTS name their owners only in their reactor lists, as the releases
  written wrote them; ezdxf adds the owner line it expects, which is not counted as a fix.
"""
import sys

import ezdxf
from ezdxf.audit import AuditError


def points(entity):
    kind = entity.dxftype()
    if kind == "LINE":
        return [entity.dxf.start, entity.dxf.end]
    if kind == "POLYLINE":
        return [v.dxf.location for v in entity.vertices if not v.is_face_record]
    if kind == "SPLINE":
        return list(entity.control_points)
    if kind in ("ARC", "CIRCLE"):
        return [entity.dxf.center]
    if kind in ("TEXT", "MTEXT"):
        return [entity.dxf.insert]
    if kind == "SOLID":
        return [entity.dxf.vtx0, entity.dxf.vtx1, entity.dxf.vtx2]
    if kind == "DIMENSION":
        return [entity.dxf.defpoint]
    if kind == "LEADER":
        return list(entity.vertices)
    return []


def handles(entity):
    found = [entity.dxf.handle]
    if entity.dxftype() == "POLYLINE":
        found += [v.dxf.handle for v in entity.vertices]
        found.append(entity.seqend.dxf.handle)
    return found


def check(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    objects = {"(#%s)" % o.dxf.handle for o in doc.objects}
    fixes = [f for f in auditor.fixes
             if not (f.code == AuditError.INVALID_OWNER_HANDLE and f.message[f.message.rfind("("):] in objects)]
    lines = []
    seen = []
    for entity in doc.modelspace():
        seen += handles(entity)
        p = points(entity)
        coordinates = " ".join("%.17g %.17g %.17g" % (q[0], q[1], q[2]) for q in p)
        lines.append("%s %s %d %s %d %s" % (entity.dxftype(), entity.dxf.layer, entity.dxf.color,
                                           entity.dxf.handle, len(p), coordinates))
    unique = int(len(seen) == len(set(seen)))
    with open(path + ".txt", "w") as out:
        out.write("AUDIT %d %d %d\n" % (len(auditor.errors), len(fixes), unique))
        for e in auditor.errors + fixes:
            out.write("# %s\n" % e.message)
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for name in sys.argv[1:]:
        check(name)
