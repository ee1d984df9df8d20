"""Painterly procedural art for the game's motifs (see ../README.md)."""
from .core import *  # noqa: F401,F403
from . import noise, shapes, light, paint, output  # noqa: F401
from .paint import Canvas, Batch, painterly, hair, scatter  # noqa: F401
