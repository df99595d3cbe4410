"""Placeholder particle effects: XML property lists in the common effect-file
keys, one style per use (celebration bursts, bubbles, streams, sprays)."""
from xml.sax.saxutils import escape

from . import colours

ALPHA_BLEND = (770, 771)  # source alpha, one minus source alpha
ADDITIVE = (770, 1)       # source alpha, one: glows

# Every effect starts from this, then its style changes what it needs.
BASE = {
    "emitterType": 0,
    "maxParticles": 50,
    "duration": 0.5,
    "particleLifespan": 1.0, "particleLifespanVariance": 0.3,
    "angle": 90.0, "angleVariance": 180.0,
    "speed": 200.0, "speedVariance": 60.0,
    "gravityx": 0.0, "gravityy": 0.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
    "startColor": (1.0, 1.0, 1.0, 1.0), "startColorVariance": (0.0, 0.0, 0.0, 0.0),
    "finishColor": (1.0, 1.0, 1.0, 0.0), "finishColorVariance": (0.0, 0.0, 0.0, 0.0),
    "startParticleSize": 30.0, "startParticleSizeVariance": 10.0,
    "finishParticleSize": 10.0, "finishParticleSizeVariance": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0,
    "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
    "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
    "blend": ALPHA_BLEND,
}


def _burst(count, seconds):
    """A finite burst: every particle leaves within `seconds`."""
    return {"maxParticles": count, "duration": seconds, "emissionRate": count / seconds}


STYLES = {
    # Bubbles drifting up from a wide strip along the bottom edge, for ever.
    "bubbles": {"duration": -1, "maxParticles": 40, "emissionRate": 10.0,
                "particleLifespan": 4.0, "particleLifespanVariance": 1.0,
                "angle": 90.0, "angleVariance": 10.0, "speed": 60.0, "speedVariance": 25.0,
                "gravityy": 10.0, "sourcePositionVariancex": 600.0,
                "startColor": (0.85, 0.95, 1.0, 0.75), "finishColor": (0.85, 0.95, 1.0, 0.0),
                "startParticleSize": 26.0, "startParticleSizeVariance": 14.0, "finishParticleSize": 34.0},
    # Celebration bursts of a finished tool.
    "stars": {**_burst(60, 0.4), "particleLifespan": 1.0, "speed": 260.0, "speedVariance": 80.0,
              "gravityy": -300.0, "startColor": (1.0, 0.85, 0.2, 1.0), "startColorVariance": (0.0, 0.15, 0.2, 0.0),
              "finishColor": (1.0, 0.6, 0.1, 0.0), "startParticleSize": 36.0, "startParticleSizeVariance": 12.0,
              "rotationEnd": 360.0, "rotationEndVariance": 180.0, "blend": ADDITIVE},
    "confetti": {**_burst(80, 0.3), "particleLifespan": 1.4, "particleLifespanVariance": 0.4,
                 "angleVariance": 60.0, "speed": 350.0, "speedVariance": 100.0, "gravityy": -500.0,
                 "startColor": (0.6, 0.6, 0.6, 1.0), "startColorVariance": (0.4, 0.4, 0.4, 0.0),
                 "finishColor": (0.6, 0.6, 0.6, 0.2), "finishColorVariance": (0.4, 0.4, 0.4, 0.0),
                 "startParticleSize": 18.0, "startParticleSizeVariance": 6.0, "finishParticleSize": 14.0,
                 "rotationEnd": 720.0, "rotationEndVariance": 360.0},
    "hearts": {**_burst(40, 0.4), "particleLifespan": 1.2, "speed": 200.0, "gravityy": -150.0,
               "startColor": (1.0, 0.35, 0.55, 1.0), "startColorVariance": (0.0, 0.2, 0.2, 0.0),
               "finishColor": (1.0, 0.5, 0.7, 0.0), "startParticleSize": 32.0, "finishParticleSize": 16.0},
    "sparkle": {**_burst(40, 0.3), "particleLifespan": 0.7, "particleLifespanVariance": 0.2,
                "speed": 150.0, "speedVariance": 50.0, "startColor": (1.0, 1.0, 0.8, 1.0),
                "startColorVariance": (0.0, 0.0, 0.2, 0.0), "finishColor": (1.0, 0.9, 0.5, 0.0),
                "startParticleSize": 24.0, "startParticleSizeVariance": 8.0, "finishParticleSize": 4.0,
                "blend": ADDITIVE},
    # The end of a phase: a fountain from the bottom centre.
    "fountain": {**_burst(150, 1.0), "particleLifespan": 2.0, "particleLifespanVariance": 0.5,
                 "angleVariance": 25.0, "speed": 700.0, "speedVariance": 150.0, "gravityy": -600.0,
                 "sourcePositionVariancex": 300.0, "startColor": (0.7, 0.7, 0.7, 1.0),
                 "startColorVariance": (0.3, 0.3, 0.3, 0.0), "finishColor": (0.8, 0.8, 0.8, 0.0),
                 "startParticleSize": 36.0, "startParticleSizeVariance": 14.0, "finishParticleSize": 18.0,
                 "rotationEnd": 360.0, "rotationEndVariance": 180.0},
    # Food crumbs at the mouth.
    "crumbs": {**_burst(30, 0.3), "particleLifespan": 0.8, "particleLifespanVariance": 0.2,
               "angleVariance": 70.0, "speed": 180.0, "gravityy": -700.0,
               "startColor": (0.75, 0.5, 0.25, 1.0), "startColorVariance": (0.1, 0.1, 0.1, 0.0),
               "finishColor": (0.6, 0.4, 0.2, 0.0), "startParticleSize": 14.0, "startParticleSizeVariance": 6.0},
    # A pouring stream, straight down; the game stops and restarts it.
    "stream": {"duration": -1, "maxParticles": 120, "emissionRate": 180.0,
               "particleLifespan": 0.6, "particleLifespanVariance": 0.1,
               "angle": 270.0, "angleVariance": 6.0, "speed": 220.0, "speedVariance": 30.0,
               "gravityy": -900.0, "sourcePositionVariancex": 4.0,
               "startColor": (1.0, 1.0, 1.0, 1.0), "finishColor": (1.0, 1.0, 1.0, 0.6),
               "startParticleSize": 16.0, "startParticleSizeVariance": 4.0},
    # Water from a shower head held in the hand.
    "shower": {"duration": -1, "maxParticles": 100, "emissionRate": 160.0,
               "particleLifespan": 0.5, "particleLifespanVariance": 0.1,
               "angle": 270.0, "angleVariance": 15.0, "speed": 300.0, "speedVariance": 50.0,
               "gravityy": -500.0, "sourcePositionVariancex": 20.0,
               "startColor": (0.6, 0.85, 1.0, 0.8), "finishColor": (0.6, 0.85, 1.0, 0.0),
               "startParticleSize": 14.0, "startParticleSizeVariance": 4.0, "finishParticleSize": 8.0},
    # A pimple popping.
    "pop": {**_burst(25, 0.2), "particleLifespan": 0.5, "particleLifespanVariance": 0.15,
            "speed": 160.0, "speedVariance": 40.0, "gravityy": -200.0,
            "startColor": (1.0, 0.5, 0.5, 1.0), "finishColor": (1.0, 0.8, 0.8, 0.0),
            "startParticleSize": 14.0, "startParticleSizeVariance": 4.0, "finishParticleSize": 4.0},
    # A short squirt of cleaning water, restarted every half second.
    "splash": {**_burst(40, 0.3), "particleLifespan": 0.6, "particleLifespanVariance": 0.2,
               "angleVariance": 50.0, "speed": 200.0, "gravityy": -600.0,
               "sourcePositionVariancex": 10.0, "sourcePositionVariancey": 5.0,
               "startColor": (0.7, 0.9, 1.0, 0.9), "finishColor": (0.7, 0.9, 1.0, 0.0),
               "startParticleSize": 16.0, "startParticleSizeVariance": 6.0, "finishParticleSize": 8.0},
    # Mist from the mouth spray; the game mirrors it, so it leaves to the left.
    "mist": {"duration": -1, "maxParticles": 80, "emissionRate": 120.0,
             "particleLifespan": 0.6, "particleLifespanVariance": 0.2,
             "angle": 0.0, "angleVariance": 12.0, "speed": 220.0, "speedVariance": 50.0,
             "gravityy": -40.0, "startColor": (1.0, 1.0, 1.0, 0.6), "finishColor": (1.0, 1.0, 1.0, 0.0),
             "startParticleSize": 20.0, "startParticleSizeVariance": 8.0, "finishParticleSize": 40.0},
    # Hearts rising around a kiss while the game lets it run.
    "hearts_rising": {"duration": -1, "maxParticles": 20, "emissionRate": 12.0,
                      "particleLifespan": 1.5, "particleLifespanVariance": 0.4,
                      "angle": 90.0, "angleVariance": 30.0, "speed": 80.0, "speedVariance": 30.0,
                      "gravityy": 20.0, "sourcePositionVariancex": 20.0, "sourcePositionVariancey": 10.0,
                      "startColor": (1.0, 0.3, 0.5, 1.0), "startColorVariance": (0.0, 0.2, 0.2, 0.0),
                      "finishColor": (1.0, 0.5, 0.7, 0.0), "startParticleSize": 28.0,
                      "startParticleSizeVariance": 8.0, "finishParticleSize": 12.0},
}

_COLOUR_KEYS = ("startColor", "startColorVariance", "finishColor", "finishColorVariance")
_INTEGER_KEYS = ("emitterType", "maxParticles", "blendFuncSource", "blendFuncDestination")


def definition(style, texture, name):
    if style not in STYLES:
        raise ValueError(f"unknown particle style '{style}' (known: {', '.join(sorted(STYLES))})")
    values = {**BASE, **STYLES[style]}
    # A touch of each effect's own colour, so two effects of one style differ.
    tint = colours.from_name(name, "light")
    values["startColor"] = tuple(
        round(min(1.0, c * (0.85 + 0.15 * t / 255)), 3) for c, t in zip(values["startColor"][:3], tint)
    ) + (values["startColor"][3],)
    blend = values.pop("blend")
    values["blendFuncSource"], values["blendFuncDestination"] = blend
    values["textureFileName"] = texture
    return values


def _number(key, value):
    if key in _INTEGER_KEYS:
        return f"\t<integer>{int(value)}</integer>"
    return f"\t<real>{float(value):g}</real>"


def plist_text(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for key in sorted(values):
        value = values[key]
        if key in _COLOUR_KEYS:
            for channel, v in zip(("Red", "Green", "Blue", "Alpha"), value):
                lines.append(f"\t<key>{key}{channel}</key>")
                lines.append(_number(key + channel, v))
            continue
        lines.append(f"\t<key>{key}</key>")
        if isinstance(value, str):
            lines.append(f"\t<string>{escape(value)}</string>")
        else:
            lines.append(_number(key, value))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def make(entry):
    """The bytes of a manifest 'particle' entry."""
    style, texture = entry.args
    return plist_text(definition(style, texture, entry.name)).encode("utf-8")
