# target_sources(qv_values PRIVATE ...)
