# The system profile (what CMGetSystemProfile answers): sRGB, the colours of today's displays
# and of images without a profile of their own.
class mntr
version 2.1
space RGB
description "sRGB Profile"
copyright "Velmora"
intent perceptual
date 2026 12 17 0 0 0
white 0.3127 0.3290
red 0.6400 0.3300
green 0.3000 0.6000
blue 0.1500 0.0600
curve srgb
