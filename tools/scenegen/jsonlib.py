"""Small helpers for writing scene objects as the content loader reads them."""
import json


def _num(v):
    if isinstance(v, float):
        r = round(v, 3)
        return int(r) if r == int(r) else r
    return v


def _vec(v):
    return [_num(x) for x in v]


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, active=None, template=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None and any(pos):
        o["position"] = _vec(pos)
    if rot is not None and any(rot):
        o["rotation"] = _vec(rot)
    if scale is not None and list(scale) != [1, 1, 1]:
        o["scale"] = _vec(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def use(template, name, pos=None, rot=None, **kw):
    return obj(name, pos=pos, rot=rot, template=template, **kw)


def mesh(shape, colour, shadow=True, visible=True):
    m = {"type": "MeshRenderer", "shape": shape, "color": colour}
    if not shadow:
        m["castShadow"] = False
    if not visible:
        m["visible"] = False
    return m


def box_collider(size=None, trigger=False, center=None):
    c = {"type": "BoxCollider"}
    if trigger:
        c["isTrigger"] = True
    if center is not None:
        c["center"] = _vec(center)
    if size is not None:
        c["size"] = _vec(size)
    return c


def sphere_collider(radius=None):
    c = {"type": "SphereCollider"}
    if radius is not None:
        c["radius"] = _num(radius)
    return c


def capsule_collider(radius, height, direction=1):
    return {"type": "CapsuleCollider", "radius": radius, "height": height, "direction": direction}


def dumps(doc, width=150):
    """JSON with short values on one line, so that diffs of generated scenes stay readable."""
    def enc(v, indent):
        flat = json.dumps(v, separators=(", ", ": "))
        if len(flat) + indent <= width or not isinstance(v, (dict, list)):
            return flat
        pad = " " * (indent + 1)
        if isinstance(v, list):
            items = [pad + enc(x, indent + 1) for x in v]
            return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
        items = [pad + json.dumps(k) + ": " + enc(x, indent + 1).lstrip() for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    return enc(doc, 0) + "\n"
