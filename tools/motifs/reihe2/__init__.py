"""Series 2: the motifs of the right icon bar, in the order of their positions.
Each module has SEED and render(seed) -> float picture (900, 1200, 3)."""
MOTIFS = [
    ("matterhorn", "Matterhorn.jpg"),
    ("alpengluehen", "Alpengluehen.jpg"),
    ("alpensee", "Alpensee.jpg"),
    ("berghuette", "Berghuette.jpg"),
    ("windmuehlen", "Windmuehlen.jpg"),
    ("dichterhaus", "Dichterhaus.jpg"),
    ("schloss", "Schloss.jpg"),
    ("berlin", "Berlin.jpg"),
    ("kirchtuerme", "Kirchtuerme.jpg"),
    ("rathaus", "Rathaus.jpg"),
    ("parkportal", "ParkPortal.jpg"),
    ("schiff", "Schiff.jpg"),
    ("volvoamazon", "VolvoAmazon.jpg"),
    ("rotelok", "RoteLok.jpg"),
    ("shuttle", "Shuttle.jpg"),
    ("kraene", "Kraene.jpg"),
]
