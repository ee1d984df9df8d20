"""Series 1: the motifs of the left icon bar, in the order of their positions.
Each module has SEED and render(seed) -> float picture (900, 1200, 3)."""
MOTIFS = [
    ("rose", "Rose.jpg"),
    ("biene", "Biene.jpg"),
    ("eiswald", "Eiswald.jpg"),
    ("nebellandschaft", "Nebellandschaft.jpg"),
    ("haflinger", "Haflinger.jpg"),
    ("strandszene", "Strandszene.jpg"),
    ("robbe", "Robbe.jpg"),
    ("fische", "Fische.jpg"),
    ("riff", "Riff.jpg"),
    ("steinbock", "Steinbock.jpg"),
    ("baer", "Baer.jpg"),
    ("zebras", "Zebras.jpg"),
    ("nashorn", "Nashorn.jpg"),
    ("giraffen", "Giraffen.jpg"),
    ("loewe", "Loewe.jpg"),
    ("elefant", "Elefant.jpg"),
]
