# (filled in by its group)
