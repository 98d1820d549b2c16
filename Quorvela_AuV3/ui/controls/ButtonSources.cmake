# The button group of the shared controls: its sources and the libraries they need beyond JUCE.
set(QV_UI_BUTTON_SOURCES)
set(QV_UI_BUTTON_LIBRARIES)
