# The card group of the shared controls: its sources and the libraries they need beyond JUCE.
set(QV_UI_CARD_SOURCES)
set(QV_UI_CARD_LIBRARIES)
