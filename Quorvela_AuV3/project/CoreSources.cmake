# target_sources(qv_project PRIVATE ...)
