"""The cases of scripts/faults, one module per family."""
