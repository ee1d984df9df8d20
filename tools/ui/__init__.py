"""Generators of the game's interface pictures, font strip and sounds."""
