# The track and project that values read each frame.
target_sources(qv_project PRIVATE
)
