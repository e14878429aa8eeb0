"""vorel: a boundary-representation solid-modeling kernel."""

from . import core

__all__ = ["core"]
