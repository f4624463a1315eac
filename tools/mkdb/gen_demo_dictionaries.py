#!/usr/bin/env python3
"""Writes demo_dictionaries.sql, the dictionary content of the demo database.

Usage: gen_demo_dictionaries.py [OUTPUT]   (default: demo_dictionaries.sql
beside this script)

The output is a script for the program's own script runner: INSERT
statements only, each one ended by the caret terminator, no SET TERM and no
COMMIT.  The file is UTF-8; every text must fit into WIN1250, which the
program converts it to before running it.

All producers, components, homologation numbers and catalogue indexes are
invented.  The car makes are the real ones.

The output depends on nothing but this file: every "random" choice is a
CRC-32 of a fixed key, so running the script again gives the same bytes.
"""

import os
import re
import sys
import zlib

# ---------------------------------------------------------------------------
# Deterministic choices


def pick(key, n):
    """A number 0..n-1 chosen by the key, the same on every run."""
    return zlib.crc32(key.encode("utf-8")) % n


def vshort(v):
    """Capacity as written in a tank name: 42,5 but 60 for 60.0."""
    return "%d" % v if v == int(v) else vtext(v, ",")


def vtext(v, sep):
    """Capacity with one decimal: vtext(42.5, ',') -> '42,5'."""
    return ("%.1f" % v).replace(".", sep)


# ---------------------------------------------------------------------------
# Car makes, as written on registration certificates

MAKES = [
    "ABARTH", "ALFA ROMEO", "ALPINE", "ASTON MARTIN", "AUDI", "BENTLEY",
    "BMW", "BYD", "CADILLAC", "CHERY", "CHEVROLET", "CHRYSLER", "CITROËN",
    "CUPRA", "DACIA", "DAEWOO", "DAIHATSU", "DFSK", "DODGE", "DS",
    "FERRARI", "FIAT", "FORD", "FSC", "FSO", "FSM", "GAZ", "GREAT WALL",
    "HONDA", "HUMMER", "HYUNDAI", "INFINITI", "ISUZU", "IVECO", "JAGUAR",
    "JEEP", "KIA", "LADA", "LAMBORGHINI", "LANCIA", "LAND ROVER", "LEXUS",
    "MAN", "MASERATI", "MAXUS", "MAZDA", "MERCEDES-BENZ", "MG", "MINI",
    "MITSUBISHI", "NISSAN", "OPEL", "PEUGEOT", "POLONEZ", "PORSCHE",
    "PROTON", "RENAULT", "ROLLS-ROYCE", "ROVER", "SAAB", "SEAT", "ŠKODA",
    "SMART", "SSANGYONG", "SUBARU", "SUZUKI", "TATA", "TOYOTA", "UAZ",
    "VOLKSWAGEN", "VOLVO", "WARSZAWA", "ZASTAVA", "ZAZ", "ŻUK",
]

# ---------------------------------------------------------------------------
# Producers (invented).  Key -> (name, ECE approval country code).  The ID is
# the position in this list, counted from 1.

PRODUCERS = [
    ("gazomex", "Gazomex Sp. z o.o.", 20),
    ("autotherm", "Autotherm Polska", 20),
    ("propanik", "Propanik Zakład Mechaniki", 20),
    ("wrzosol", "Wrzosol Technika Gazowa", 20),
    ("obrien", "O'Brien Autogas Ltd.", 24),
    ("zuraw", "Żuraw-Gaz Sp.j.", 20),
    ("kormoran", "Kormoran Instalacje", 20),
    ("bursztyn", "Bursztyn Autogaz", 20),
    ("ostoja", "Pomorskie Zakłady Armatury \"Ostoja\"", 20),
    ("termalis", "Termalis s.r.o.", 8),
    ("nordvalve", "Nordvalve Engineering AB", 5),
    ("fiordal", "Fiordal Gas Components", 5),
    ("lazurio", "Lazurio Componenti S.r.l.", 3),
    ("mistral", "Mistral Gasotécnica", 9),
    ("cedrox", "Cedrox Automotive", 4),
    ("halny", "Halny Systemy Zasilania", 20),
    ("sniezka", "Śnieżka Precyzja", 20),
    ("leczyca", "Łęczyca Armatura Sp. z o.o.", 20),
    ("vistulan", "Vistulan Autogas", 20),
    ("tramontana", "Tramontana Fuel Systems", 3),
    ("baltiko", "Baltiko Gaz", 36),
    ("kestrel", "Kestrel Dynamics", 11),
    ("ordelia", "Ordelia Motorgas", 2),
    ("zlotogaz", "Złotogaz S.A.", 20),
    ("cwiercz", "Ćwierćkoło Sp. z o.o.", 20),
    ("karpatia", "Karpatia Gas Tech", 19),
    ("heliodor", "Heliodor Technik GmbH", 1),
    ("wiatrak", "Wiatrak Automatyka", 20),
    ("mazurek", "Mazurek Elektronika", 20),
    ("sokolnik", "Sokolnik Autogas", 20),
    ("perkun", "Perkun Instalacje Gazowe", 20),
    ("dunaj", "Dunaj Gas Systems", 7),
    ("granat", "Granat Technika", 20),
    ("aquilon", "Aquilon Ingegneria", 3),
    ("zefirion", "Zefirion Components", 13),
    ("kwarcyt", "Kwarcyt Elektronika", 20),
    ("brzask", "Brzask Gaz Serwis", 20),
    ("tatrzan", "Tatrzańskie Zakłady Metalowe", 20),
]
PROD_ID = {key: i + 1 for i, (key, _, _) in enumerate(PRODUCERS)}
PROD_COUNTRY = {key: cc for key, _, cc in PRODUCERS}

# ---------------------------------------------------------------------------
# Homologation numbers (invented).  Each table gets its own range of serial
# numbers so that no two rows of a table share one by accident.


class Homol:
    def __init__(self, start, step):
        self.n = start
        self.step = step

    def next(self, cc, reg="67R-01"):
        self.n += self.step
        return "E%d %s %04d" % (cc, reg, self.n % 10000)


# ---------------------------------------------------------------------------
# Components with a producer: table -> list of (producer key, name, act)
# Approval variants: a name ending in "*" gets a second approval
# (LPG and CNG); the star is not part of the name.

REDUKTORY = [
    ("gazomex", "Reduktor RX-1 Mini", 1),
    ("gazomex", "Reduktor RX-2 Standard", 1),
    ("gazomex", "Reduktor RX-2 Turbo", 1),
    ("gazomex", "Reduktor RX-3 Max*", 1),
    ("gazomex", "Reduktor podciśnieniowy P-1", 0),
    ("autotherm", "Parownik AT-90", 1),
    ("autotherm", "Parownik AT-140", 1),
    ("autotherm", "Parownik AT-200 Sport", 1),
    ("wrzosol", "Reduktor Wrzos 100", 1),
    ("wrzosol", "Reduktor Wrzos 160 HP", 1),
    ("wrzosol", "Reduktor Ciepłek 70", 1),
    ("obrien", "Reduktor O'Brien Twin 140", 1),
    ("obrien", "Reduktor Celtic 110", 1),
    ("kormoran", "Reduktor Kormoran K-120", 1),
    ("kormoran", "Reduktor Kormoran K-180", 1),
    ("kormoran", "Reduktor Kormoran K-250 Power", 1),
    ("termalis", "Reduktor Termo-S 100", 1),
    ("termalis", "Reduktor Termo-S 150", 1),
    ("termalis", "Reduktor Termo-X 220*", 1),
    ("lazurio", "Riduttore Lazurio L-80", 1),
    ("lazurio", "Riduttore Lazurio L-120", 1),
    ("lazurio", "Riduttore Lazurio Super 180", 1),
    ("mistral", "Reduktor Mistral Vento 130", 1),
    ("mistral", "Reduktor Mistral Vento 200", 1),
    ("halny", "Reduktor Halny Wicher 110", 1),
    ("halny", "Reduktor Halny Wicher 170", 1),
    ("halny", "Reduktor Halny Huragan 260", 1),
    ("halny", "Reduktor Halny Żar 140", 1),
    ("tramontana", "Reduktor Tramo R-90", 1),
    ("tramontana", "Reduktor Tramo R-150 Turbo", 1),
    ("heliodor", "Verdampfer Heliodor HT-120", 1),
    ("heliodor", "Verdampfer Heliodor HT-180", 1),
    ("propanik", "Reduktor mieszalnikowy PM-2", 1),
    ("propanik", "Reduktor mieszalnikowy PM-3 Ekonomik", 1),
    ("sokolnik", "Reduktor Sokół 100", 0),
    ("sniezka", "Reduktor Śnieżka Szron 130", 1),
    ("sniezka", "Reduktor Śnieżka Szron 190", 1),
]

ECU = [
    ("gazomex", "Sterownik GZ-Seq 4", 1),
    ("gazomex", "Sterownik GZ-Seq 6", 1),
    ("gazomex", "Sterownik GZ-Seq 8", 1),
    ("autotherm", "Sterownik Kompakt 4", 1),
    ("autotherm", "Sterownik Kompakt 6", 1),
    ("autotherm", "Sterownik Kompakt 8 Plus", 1),
    ("kwarcyt", "Sterownik Kwarc Q4", 1),
    ("kwarcyt", "Sterownik Kwarc Q6", 1),
    ("kwarcyt", "Sterownik Kwarc Q8 Plus", 1),
    ("kwarcyt", "Sterownik Kwarc Q4 (seria 2009)", 0),
    ("mazurek", "Sterownik Mazur M-4 OBD", 1),
    ("mazurek", "Sterownik Mazur M-6 OBD", 1),
    ("mazurek", "Sterownik Mazur M-8 OBD", 1),
    ("kestrel", "Sterownik Kestrel Direct 4", 1),
    ("kestrel", "Sterownik Kestrel Direct 6", 1),
    ("kestrel", "Sterownik Kestrel Seq 4*", 1),
    ("cedrox", "Sterownik Cedrox Evo 4", 1),
    ("cedrox", "Sterownik Cedrox Evo 6", 1),
    ("cedrox", "Sterownik Cedrox Evo 8", 1),
    ("heliodor", "Steuergerät Heliodor HS-4", 1),
    ("heliodor", "Steuergerät Heliodor HS-8", 1),
    ("wiatrak", "Sterownik Wiatrak W4 Mini", 1),
    ("wiatrak", "Sterownik Wiatrak W6", 1),
    ("wiatrak", "Emulator wtrysku Wiatrak EW-2", 1),
    ("wiatrak", "Sterownik lambda Wiatrak L-1", 0),
    ("termalis", "Sterownik Termo-Control 4", 1),
    ("granat", "Sterownik Granat G4 Pełna Sekwencja", 1),
]

SCG = [
    ("kwarcyt", "Czujnik ciśnienia Kwarc P-02", 1),
    ("kwarcyt", "Mapsensor Kwarc P-04 z temperaturą", 1),
    ("mazurek", "Sensor ciśnienia Mazur MP-1", 1),
    ("mazurek", "Sensor ciśnienia Mazur MP-2 Turbo", 1),
    ("kestrel", "Pressure Sensor Kestrel PS-3", 1),
    ("kestrel", "Pressure Sensor Kestrel PS-5", 1),
    ("cedrox", "Czujnik ciśnienia Cedrox CP-10", 1),
    ("cedrox", "Czujnik ciśnienia Cedrox CP-20 MAP", 1),
    ("cedrox", "Czujnik ciśnienia Cedrox CP-01", 0),
    ("gazomex", "Czujnik ciśnienia GZ-PS", 1),
    ("gazomex", "Czujnik ciśnienia GZ-PS Plus*", 1),
    ("autotherm", "Sensor ciśnienia AT-Press", 1),
    ("heliodor", "Drucksensor Heliodor DS-2", 1),
    ("wiatrak", "Czujnik ciśnienia Wiatrak CW-1", 1),
    ("granat", "Czujnik ciśnienia Granat GP-4", 1),
]

WTRYSK = [
    ("gazomex", "Wtryskiwacz Nova Jet 2 Ohm", 1),
    ("gazomex", "Wtryskiwacz Nova Jet 3 Ohm", 1),
    ("gazomex", "Wtryskiwacz Nova Jet Racing", 1),
    ("fiordal", "Wtryskiwacz Fiord F-1", 1),
    ("fiordal", "Wtryskiwacz Fiord F-2 Racing", 1),
    ("fiordal", "Wtryskiwacz Fiord F-3 Heavy Duty*", 1),
    ("lazurio", "Iniettore Lazurio IL-3", 1),
    ("lazurio", "Iniettore Lazurio IL-5 Sport", 1),
    ("lazurio", "Iniettore Lazurio IL-1", 0),
    ("mistral", "Wtryskiwacz Mistral Bryza", 1),
    ("mistral", "Wtryskiwacz Mistral Bryza Plus", 1),
    ("vistulan", "Wtryskiwacz Wisła 2", 1),
    ("vistulan", "Wtryskiwacz Wisła 3 Szybki", 1),
    ("vistulan", "Wtryskiwacz Błysk", 1),
    ("granat", "Wtryskiwacz Granat G-Fast", 1),
    ("granat", "Wtryskiwacz Granat G-Fast Duo", 1),
    ("zefirion", "Wtryskiwacz Zefirion ZX-Flow", 1),
    ("zefirion", "Wtryskiwacz Zefirion ZX-Flow Max", 1),
    ("karpatia", "Wtryskiwacz Karpatia Kosówka", 1),
    ("karpatia", "Wtryskiwacz Karpatia Hala 4", 1),
    ("tramontana", "Wtryskiwacz Tramo J-2", 1),
    ("zuraw", "Wtryskiwacz Żuraw Lot", 1),
    ("zuraw", "Wtryskiwacz Żuraw Lot II", 1),
    ("aquilon", "Iniettore Aquilon A-9", 1),
    ("aquilon", "Iniettore Aquilon A-12 Turbo", 1),
]

FILTRFL = [
    ("bursztyn", "Filtr fazy lotnej Bursztyn B-1", 1),
    ("bursztyn", "Filtr fazy lotnej Bursztyn B-2 12/12", 1),
    ("bursztyn", "Filtr fazy lotnej Bursztyn B-3 14/14", 1),
    ("zuraw", "Filtr fazy lotnej ŻG-12", 1),
    ("zuraw", "Filtr fazy lotnej ŻG-16 z odstojnikiem", 1),
    ("perkun", "Filtr fazy lotnej Perkun FL-12", 1),
    ("perkun", "Filtr fazy lotnej Perkun FL-12/12", 1),
    ("perkun", "Filtr fazy lotnej Perkun FL-14 poliester", 1),
    ("perkun", "Filtr fazy lotnej Perkun FL-10", 0),
    ("dunaj", "Filtr fazy lotnej Dunaj DF-11", 1),
    ("dunaj", "Filtr fazy lotnej Dunaj DF-11 z czujnikiem", 1),
    ("gazomex", "Filtr fazy lotnej GZ-F12", 1),
    ("gazomex", "Filtr fazy lotnej GZ-F16 Duo", 1),
    ("ordelia", "Filtr fazy lotnej Ordelia Clean 12", 1),
    ("ordelia", "Filtr fazy lotnej Ordelia Clean 16", 1),
    ("cwiercz", "Filtr fazy lotnej Ćwierćkoło FK-1", 1),
    ("brzask", "Filtr fazy lotnej Brzask Jutrzenka", 1),
]

ZAWGAZ = [
    ("leczyca", "Elektrozawór LPG ŁA-6", 1),
    ("leczyca", "Elektrozawór LPG ŁA-8 z filtrem", 1),
    ("leczyca", "Elektrozawór LPG ŁA-8 wzmocniony", 1),
    ("ostoja", "Elektrozawór LPG Ostoja EZ-6", 1),
    ("ostoja", "Elektrozawór LPG Ostoja EZ-8", 1),
    ("ostoja", "Elektrozawór LPG Ostoja EZ-5", 0),
    ("nordvalve", "Solenoid Valve Nordvalve SV-6", 1),
    ("nordvalve", "Solenoid Valve Nordvalve SV-8 Heated", 1),
    ("gazomex", "Elektrozawór LPG GZ-EV6", 1),
    ("gazomex", "Elektrozawór LPG GZ-EV8*", 1),
    ("halny", "Elektrozawór LPG Halny Strażnik", 1),
    ("halny", "Elektrozawór LPG Halny Strażnik Plus", 1),
    ("tatrzan", "Elektrozawór LPG TZM-6", 1),
    ("tatrzan", "Elektrozawór LPG TZM-8 z filtrem siatkowym", 1),
]

PRZELS = [
    ("kwarcyt", "Przełącznik Kwarc LED 5-punktowy", 1),
    ("kwarcyt", "Przełącznik Kwarc dotykowy", 1),
    ("mazurek", "Przełącznik Mazur P-1 z brzęczykiem", 1),
    ("mazurek", "Przełącznik Mazur P-2 okrągły", 1),
    ("wiatrak", "Przełącznik Wiatrak WP-3", 1),
    ("wiatrak", "Przełącznik Wiatrak WP-4 podświetlany", 1),
    ("wiatrak", "Przełącznik Wiatrak WP-1", 0),
    ("kestrel", "Switch Kestrel SW-5", 1),
    ("autotherm", "Przełącznik Kompakt LED", 1),
    ("autotherm", "Przełącznik Kompakt Slim", 1),
    ("gazomex", "Przełącznik GZ-Sel 4 diody", 1),
    ("cedrox", "Przełącznik Cedrox Evo Panel", 1),
]

# ---------------------------------------------------------------------------
# Components without a producer: table -> list of (name, act)

OBZAW = [
    ("Obudowa wielozaworu OH-1 hermetyczna", 1),
    ("Obudowa wielozaworu OH-2 zewnętrzna", 1),
    ("Obudowa wielozaworu OH-3 niska", 1),
    ("Skrzynka gazoszczelna SG-200", 1),
    ("Skrzynka gazoszczelna SG-270 z odpowietrzeniem", 1),
    ("Kapa gazoszczelna toroidalna KT-1", 1),
    ("Kapa gazoszczelna toroidalna KT-2 wzmocniona", 1),
    ("Kapa gazoszczelna cylindryczna KC-30", 1),
    ("Kapa gazoszczelna cylindryczna KC-90", 1),
    ("Obudowa wielozaworu Halny Osłona", 1),
    ("Obudowa wielozaworu Gazomex Box-2", 1),
    ("Obudowa wielozaworu plastikowa OP-1", 0),
    ("Komora gazoszczelna Łęczyca KG-4", 1),
    ("Obudowa wielozaworu kompozytowa OK-5", 1),
]

ZAWB = [
    ("Zawór bezpieczeństwa ZB-27 bar", 1),
    ("Zawór bezpieczeństwa ZB-27 bar z kapturkiem", 1),
    ("Zawór bezpieczeństwa ZB-30 bar", 1),
    ("Zawór nadmiarowy ZN-1", 1),
    ("Zawór nadmiarowy ZN-2 z tłumikiem", 1),
    ("Bezpiecznik termiczny BT-120", 1),
    ("Bezpiecznik termiczny BT-110 topikowy", 1),
    ("Zawór bezpieczeństwa Ostoja ZB-Mini", 1),
    ("Zawór bezpieczeństwa Kormoran KZ-27", 1),
    ("Zawór bezpieczeństwa ZB-25 bar", 0),
    ("Zawór upustowy Śnieżka ZU-27", 1),
]

WLEWG = [
    ("Wlew gazu WG-10 zderzakowy", 1),
    ("Wlew gazu WG-10 pod klapką", 1),
    ("Wlew gazu WG-12 zderzakowy długi", 1),
    ("Wlew gazu mini M10", 1),
    ("Wlew gazu mini M10 z zaślepką", 1),
    ("Wlew gazu z adapterem ACME", 1),
    ("Wlew gazu z adapterem DISH", 1),
    ("Wlew gazu z adapterem bagnetowym", 1),
    ("Wlew gazu EURO-Connector", 1),
    ("Wlew gazu Gazomex WG-Hidden", 1),
    ("Wlew gazu Halny Kołnierz 45°", 1),
    ("Wlew gazu Baltiko Port", 1),
    ("Wlew gazu WG-8 (stary typ)", 0),
    ("Wlew gazu Vistulan Wlot 90°", 1),
]

ZFILTR = [
    ("Zespół filtrujący ZF-1", 1),
    ("Zespół filtrujący ZF-2 z elektrozaworem", 1),
    ("Zespół filtrujący ZF-3 dwustopniowy", 1),
    ("Filtr fazy ciekłej FC-6", 1),
    ("Filtr fazy ciekłej FC-8", 1),
    ("Filtr fazy ciekłej FC-8 magnetyczny", 1),
    ("Zespół filtrujący Perkun Czysty Gaz", 1),
    ("Zespół filtrujący Bursztyn Sito", 1),
    ("Zespół filtrujący ZF-0", 0),
    ("Zespół filtrujący Dunaj Filtrex", 1),
]

STG = [
    ("Czujnik temperatury gazu T-10", 1),
    ("Czujnik temperatury gazu T-10 4k7", 1),
    ("Czujnik temperatury gazu T-20 szybki", 1),
    ("Czujnik temperatury reduktora TR-1", 1),
    ("Czujnik temperatury Kwarc KT-2", 1),
    ("Czujnik temperatury Mazur MT-3", 1),
    ("Czujnik temperatury Cedrox Termik", 1),
    ("Czujnik temperatury gazu T-5", 0),
    ("Czujnik temperatury Wiatrak Ciepło", 1),
    ("Sonda temperatury gazu ST-1 w listwie", 1),
]

MGWTRYSK = [
    ("Listwa wtryskowa L-2", 1),
    ("Listwa wtryskowa L-3", 1),
    ("Listwa wtryskowa L-4", 1),
    ("Listwa wtryskowa L-4 z czujnikiem", 1),
    ("Listwa wtryskowa L-6 (2×3)", 1),
    ("Listwa wtryskowa L-8 (2×4)", 1),
    ("Magistrala wtryskiwaczy M-4 aluminiowa", 1),
    ("Magistrala wtryskiwaczy M-4 stalowa", 1),
    ("Magistrala wtryskiwaczy M-6 stalowa", 1),
    ("Magistrala wtryskiwaczy Nova Rail 4", 1),
    ("Magistrala wtryskiwaczy Fiord Rail 6", 1),
    ("Magistrala wtryskiwaczy Granat Szyna 4", 1),
    ("Listwa wtryskowa L-4 (seria 2008)", 0),
    ("Magistrala wtryskiwaczy Zefirion Duo 8", 1),
]

PRZEWGAZ = [
    ("Przewód gazowy fi 5 klasa 2", 1),
    ("Przewód gazowy fi 8 klasa 2", 1),
    ("Przewód gazowy fi 10 klasa 2", 1),
    ("Przewód gazowy fi 12 klasa 2", 1),
    ("Przewód gazowy fi 16 klasa 2", 1),
    ("Przewód gazowy fi 19 klasa 2", 1),
    ("Przewód gazowy fi 12 klasa 2 z oplotem", 1),
    ("Przewód gazowy fi 16 klasa 1", 1),
    ("Przewód gazowy Gazomex Flex 12", 1),
    ("Przewód gazowy Wąż-Tech 10", 1),
    ("Przewód gazowy fi 14 klasa 2", 0),
    ("Przewód gazowy Karpatia Elastik 16", 1),
]

PRZEWLPG = [
    ("Przewód miedziany fi 6 w otulinie PCV", 1),
    ("Przewód miedziany fi 8 w otulinie PCV", 1),
    ("Przewód miedziany fi 6 bez otuliny", 1),
    ("Przewód poliamidowy fi 6 z oplotem", 1),
    ("Przewód poliamidowy fi 8 z oplotem", 1),
    ("Przewód stalowy fi 6 ocynkowany", 1),
    ("Przewód stalowy fi 8 ocynkowany", 1),
    ("Przewód LPG elastyczny fi 6 klasa 1", 1),
    ("Przewód LPG elastyczny fi 8 klasa 1", 1),
    ("Przewód miedziany fi 10 w otulinie", 0),
    ("Przewód LPG Łęczyca Miedź-6", 1),
    ("Przewód LPG Baltiko Flex 8", 1),
]

# ---------------------------------------------------------------------------
# Multivalves.  IDP is the group that a tank's WIELZ list names:
#   1 cylinder tanks, 0° and 30°
#   2 cylinder tanks, 90° and twin/underfloor tanks
#   3 internal toroidal tanks (filler inside the wheel well)
#   4 external toroidal tanks
#   5 composite tanks and universal multivalves
# Entries: (group, name, maker key, act)

WIELOZ = [
    (1, "Wielozawór cylindryczny WC-0° Gazomex", "gazomex", 1),
    (1, "Wielozawór cylindryczny WC-30° Gazomex", "gazomex", 1),
    (1, "Wielozawór cylindryczny Halny 0°", "halny", 1),
    (1, "Wielozawór cylindryczny Halny 30°", "halny", 1),
    (1, "Wielozawór cylindryczny Łęczyca ŁW-30", "leczyca", 1),
    (1, "Wielozawór cylindryczny Karpatia K-0", "karpatia", 1),
    (1, "Wielozawór cylindryczny Karpatia K-30", "karpatia", 1),
    (1, "Wielozawór cylindryczny WC-30° (1999)", "gazomex", 0),
    (1, "Wielozawór cylindryczny Baltiko Bryza 30°", "baltiko", 1),
    (2, "Wielozawór cylindryczny WC-90° Gazomex", "gazomex", 1),
    (2, "Wielozawór cylindryczny Halny 90°", "halny", 1),
    (2, "Wielozawór do zbiornika podwójnego Łęczyca ŁW-2D", "leczyca", 1),
    (2, "Wielozawór podpodłogowy Termalis TU-90", "termalis", 1),
    (2, "Wielozawór cylindryczny Karpatia K-90", "karpatia", 1),
    (2, "Wielozawór do zbiornika podwójnego Nordvalve Twin", "nordvalve", 1),
    (3, "Wielozawór toroidalny wewn. WT-200", "gazomex", 1),
    (3, "Wielozawór toroidalny wewn. WT-220", "gazomex", 1),
    (3, "Wielozawór toroidalny wewn. WT-250", "gazomex", 1),
    (3, "Wielozawór toroidalny wewn. Halny Koło 200", "halny", 1),
    (3, "Wielozawór toroidalny wewn. Halny Koło 240", "halny", 1),
    (3, "Wielozawór toroidalny wewn. Łęczyca ŁT-220", "leczyca", 1),
    (3, "Wielozawór toroidalny wewn. Perkun PT-180", "perkun", 1),
    (3, "Wielozawór toroidalny wewn. WT-180 (stary)", "gazomex", 0),
    (3, "Wielozawór toroidalny wewn. Złotogaz Obręcz 270", "zlotogaz", 1),
    (4, "Wielozawór toroidalny zewn. WZ-200", "gazomex", 1),
    (4, "Wielozawór toroidalny zewn. WZ-220", "gazomex", 1),
    (4, "Wielozawór toroidalny zewn. Halny Pierścień 220", "halny", 1),
    (4, "Wielozawór toroidalny zewn. Karpatia KZ-240", "karpatia", 1),
    (4, "Wielozawór toroidalny zewn. Baltiko Fala 250", "baltiko", 1),
    (4, "Wielozawór toroidalny zewn. Termalis TZ-270", "termalis", 1),
    (5, "Wielozawór uniwersalny Dunaj U-1", "dunaj", 1),
    (5, "Wielozawór uniwersalny Dunaj U-2 z czujnikiem", "dunaj", 1),
    (5, "Wielozawór kompozytowy Heliodor KV-1", "heliodor", 1),
    (5, "Wielozawór kompozytowy Heliodor KV-2", "heliodor", 1),
    (5, "Wielozawór kompozytowy Złotogaz Lekki", "zlotogaz", 1),
    (5, "Wielozawór uniwersalny Dunaj U-0", "dunaj", 0),
]

# ---------------------------------------------------------------------------
# Tank types: (name, act, index prefix, name stem, diameters -> capacities,
# makers, allowed multivalve lists to choose from)

CYL_V = {
    200: [20.0, 25.0, 28.0, 30.0, 32.0, 35.0],
    244: [25.0, 30.0, 35.0, 36.0, 40.0, 45.0, 48.0, 50.0],
    250: [30.0, 35.0, 40.0, 42.5, 45.0, 50.0, 55.0],
    270: [35.0, 40.0, 42.5, 45.0, 50.0, 55.0, 60.0, 63.0],
    300: [30.0, 36.0, 40.0, 42.5, 48.0, 55.0, 60.0, 63.0, 70.0, 75.0, 80.0,
          95.0],
    315: [40.0, 48.0, 55.0, 60.0, 70.0, 80.0, 90.0, 100.0],
    360: [60.0, 70.0, 80.0, 90.0, 95.0, 100.0, 110.0, 120.0],
    400: [80.0, 95.0, 100.0, 110.0, 120.0, 130.0, 150.0],
}
TOR_V = {
    520: [27.0, 30.0, 34.0, 36.0],
    560: [29.0, 33.0, 36.0, 40.0, 42.0],
    570: [32.0, 36.0, 36.6, 40.0, 44.0],
    600: [34.0, 37.0, 40.0, 42.5, 44.0, 47.0, 50.0, 54.0],
    630: [40.0, 42.5, 44.0, 47.0, 50.0, 52.0, 55.0, 60.0],
    650: [42.0, 45.0, 48.0, 51.5, 53.0, 58.0, 63.0],
    680: [48.0, 52.0, 55.0, 60.0, 63.5, 68.0, 70.0],
    720: [53.0, 58.0, 63.0, 70.0, 75.0, 82.0, 95.0],
}
TWIN_V = {
    244: [50.0, 60.0, 70.0, 80.0],
    270: [60.0, 70.0, 85.0, 100.0],
    300: [70.0, 80.0, 95.0, 110.0, 120.0],
    315: [80.0, 100.0, 120.0, 140.0],
}
FLAT_TOR_V = {
    600: [30.0, 34.0, 37.0, 40.0],
    630: [34.0, 38.0, 42.0, 45.0],
    650: [38.0, 42.0, 45.0, 48.0],
    680: [40.0, 44.0, 48.0, 52.0],
}


def sub(table, keys):
    return {d: table[d] for d in keys}


CYL_MAKERS = ["gazomex", "halny", "karpatia", "leczyca", "baltiko",
              "termalis", "zlotogaz", "tatrzan"]
TOR_MAKERS = ["gazomex", "halny", "karpatia", "leczyca", "baltiko",
              "perkun", "zlotogaz"]
COMP_MAKERS = ["heliodor", "dunaj", "zlotogaz"]

TANK_TYPES = [
    ("Cylindryczny", 1, "CYL", "Cylinder", CYL_V, CYL_MAKERS,
     ["1", "1,2", "1,5", "1,2,5"]),
    ("Cylindryczny podwójny", 1, "CYD", "Cylinder podwójny", TWIN_V,
     CYL_MAKERS, ["2", "2,5"]),
    ("Cylindryczny podpodłogowy", 1, "CYP", "Cylinder podpodłogowy",
     sub(CYL_V, [200, 244, 250]), CYL_MAKERS, ["2", "1,2"]),
    ("Cylindryczny do pojazdów dostawczych", 1, "CYN", "Cylinder dostawczy",
     sub(CYL_V, [315, 360, 400]), CYL_MAKERS, ["1", "1,2"]),
    ("Toroidalny wewnętrzny", 1, "TWW", "Toroid wewn.",
     sub(TOR_V, [560, 570, 600, 630, 650, 680, 720]), TOR_MAKERS,
     ["3", "3,5"]),
    ("Toroidalny zewnętrzny", 1, "TZW", "Toroid zewn.",
     sub(TOR_V, [520, 560, 600, 630, 650, 680]), TOR_MAKERS, ["4", "4,5"]),
    ("Toroidalny wewnętrzny płaski", 1, "TWP", "Toroid wewn. płaski",
     FLAT_TOR_V, TOR_MAKERS, ["3"]),
    ("Toroidalny zewnętrzny płaski", 1, "TZP", "Toroid zewn. płaski",
     sub(FLAT_TOR_V, [600, 630, 650]), TOR_MAKERS, ["4"]),
    ("Toroidalny wysoki", 1, "TWY", "Toroid wysoki",
     sub(TOR_V, [560, 600, 630]), TOR_MAKERS, ["3,4", "3"]),
    ("Toroidalny podwójny", 1, "TPD", "Toroid podwójny",
     sub(TOR_V, [630, 680]), TOR_MAKERS, ["3,4"]),
    ("Kompozytowy cylindryczny", 1, "KCY", "Kompozyt cyl.",
     sub(CYL_V, [250, 300, 360]), COMP_MAKERS, ["5", "1,5"]),
    ("Kompozytowy toroidalny", 1, "KTR", "Kompozyt tor.",
     sub(TOR_V, [600, 630, 650]), COMP_MAKERS, ["5", "3,5"]),
    ("Płaski (poduszkowy)", 1, "PLS", "Poduszkowy",
     sub(FLAT_TOR_V, [600, 680]), ["gazomex", "baltiko", "zlotogaz"],
     ["1,5", "5"]),
    ("Sferyczny", 0, "SFR", "Sfera", {400: [30.0, 35.0], 450: [40.0, 45.0]},
     ["gazomex", "halny"], ["1"]),
]

# Short maker names used inside tank names
MAKER_SHORT = {
    "gazomex": "Gazomex", "halny": "Halny", "karpatia": "Karpatia",
    "leczyca": "Łęczyca", "baltiko": "Baltiko", "termalis": "Termalis",
    "zlotogaz": "Złotogaz", "tatrzan": "TZM", "perkun": "Perkun",
    "heliodor": "Heliodor", "dunaj": "Dunaj",
}

# Families (type name, diameter) withdrawn as a whole: no active tank left.
WITHDRAWN_FAMILIES = {("Cylindryczny podwójny", 244)}


def tanks_per_triple(key):
    r = pick("n|" + key, 100)
    if r < 66:
        return 1
    if r < 83:
        return 2
    if r < 94:
        return 3
    return 4


def build_tanks():
    """Returns (rows, type rows).  A tank row is a dict with the columns."""
    types = []
    rows = []
    homol = {}
    serial = Homol(1100, 37)
    for type_id, (tname, tact, prefix, stem, dv, makers, wopts) in \
            enumerate(TANK_TYPES, start=1):
        types.append((type_id, tname, tact))
        for d in sorted(dv):
            # keep most capacities of the family, every fractional one
            # (42,5 and the like) and at least two
            caps = [v for v in dv[d]
                    if v != int(v)
                    or pick("v|%s|%d|%s" % (prefix, d, v), 100) < 75]
            if len(caps) < 2:
                caps = dv[d][:2]
            for v in caps:
                key = "%s|%d|%.1f" % (prefix, d, v)
                n = min(tanks_per_triple(key), len(makers))
                first = pick("m|" + key, len(makers))
                for k in range(n):
                    mk = makers[(first + k) % len(makers)]
                    # one approval per maker, type and diameter
                    fam = (mk, prefix, d)
                    if fam not in homol:
                        homol[fam] = serial.next(PROD_COUNTRY[mk])
                    wielz = wopts[pick("w|%s|%s|%d" % (mk, prefix, d),
                                       len(wopts))]
                    name = "%s %d/%s l %s" % (stem, d, vshort(v),
                                              MAKER_SHORT[mk])
                    act = 1
                    if (tname, d) in WITHDRAWN_FAMILIES:
                        act = 0
                    elif pick("a|%s|%s" % (key, mk), 100) < 3:
                        act = 0
                    rows.append({
                        "NAZWA": name,
                        "HOMOL": homol[fam],
                        "ACT": act,
                        "TYP": type_id,
                        "D": d,
                        "V": v,
                        "WIELZ": wielz,
                        "INDEKS": "%s-%d-%s-%s" % (prefix, d, vtext(v, "."),
                                                   "ABCD"[k]),
                    })
    for i, r in enumerate(rows, start=1):
        r["ID"] = i
    return rows, types


# ---------------------------------------------------------------------------
# SQL output


def q(s):
    return "'" + s.replace("'", "''") + "'"


def lit(v):
    if isinstance(v, str):
        return q(v)
    if isinstance(v, float):
        return vtext(v, ".")
    return str(v)


# Column widths of the text columns, for the checks below.
WIDTH = {"MARKA": 40, "NAZWA": 60, "HOMOL": 40, "WIELZ": 60, "INDEKS": 30}


def insert(table, cols, values):
    return "INSERT INTO %s (%s) VALUES (%s)^" % (
        table, ",".join(cols), ",".join(lit(v) for v in values))


def check_text(table, col, s):
    width = 50 if (table, col) == ("ECU", "NAZWA") else WIDTH[col]
    if len(s) > width:
        raise ValueError("%s.%s longer than %d: %r" % (table, col, width, s))
    if "^" in s:
        raise ValueError("terminator inside %s.%s: %r" % (table, col, s))
    try:
        s.encode("cp1250")
    except UnicodeEncodeError:
        raise ValueError("%s.%s not in WIN1250: %r" % (table, col, s))
    if s != s.strip() or not s:
        raise ValueError("%s.%s empty or padded: %r" % (table, col, s))


class Script:
    def __init__(self):
        self.lines = []
        self.counts = []

    def table(self, table, title, cols, rows):
        self.lines.append("")
        self.lines.append("-- %s: %d rows" % (title, len(rows)))
        names = set()
        for i, row in enumerate(rows, start=1):
            if row[0] != i:
                raise ValueError("%s: IDs must run 1..n" % table)
            for col, val in zip(cols, row):
                if isinstance(val, str):
                    check_text(table, col, val)
            name = row[1]
            if name in names:
                raise ValueError("%s: name twice: %r" % (table, name))
            names.add(name)
            self.lines.append(insert(table, cols, row))
        self.counts.append((table, len(rows)))

    def text(self):
        head = [
            "-- Demo content of the component dictionaries.",
            "-- Written by gen_demo_dictionaries.py; change that script and",
            "-- run it again instead of editing this file.",
            "-- Producers, components, approval numbers and catalogue indexes",
            "-- are invented.",
            "--",
        ]
        head += ["-- %-10s %4d" % c for c in self.counts]
        return "\n".join(head + self.lines) + "\n"


def producer_rows(table, items, homol):
    rows = []
    for i, (pk, name, act) in enumerate(items, start=1):
        cc = PROD_COUNTRY[pk]
        dual = name.endswith("*")
        name = name.rstrip("*")
        h = homol.next(cc)
        if dual:
            h += ", " + homol.next(cc, "110R-00").split(" ", 1)[1]
        rows.append((i, name, h, act, PROD_ID[pk]))
    return rows


def plain_rows(items, homol, cc_key):
    rows = []
    for i, (name, act) in enumerate(items, start=1):
        cc = [20, 20, 20, 3, 8, 4, 20, 9][pick(cc_key + name, 8)]
        rows.append((i, name, homol.next(cc), act))
    return rows


def check_model(tanks, types, wieloz, producer_tables):
    """Properties the editor's paths need from the demo data."""
    active_groups = {g for g, _, _, act in wieloz if act == 1}
    triples = {}
    for t in tanks:
        for g in t["WIELZ"].split(","):
            if not re.fullmatch(r"[1-5]", g):
                raise ValueError("bad WIELZ %r" % t["WIELZ"])
        if t["ACT"] == 1 and not set(t["WIELZ"].split(",")) & \
                {str(g) for g in active_groups}:
            raise ValueError("tank %d fits no active multivalve" % t["ID"])
        triples.setdefault((t["TYP"], t["D"], t["V"]), []).append(t)
    sizes = [len([t for t in ts if t["ACT"] == 1])
             for ts in triples.values()]
    for want in (0, 1, 2, 3, 4):
        if want not in sizes:
            raise ValueError("no (type, D, V) with %d active tanks" % want)
    if not any(a == 0 for _, _, a in types):
        raise ValueError("no inactive tank type")
    for table, rows in producer_tables:
        prods = {r[4] for r in rows if r[3] == 1}
        if len(prods) < 3:
            raise ValueError("%s has fewer than 3 producers" % table)


def build():
    s = Script()

    s.table("MARKA", "Vehicle makes", ["ID", "MARKA"],
            [(i, m) for i, m in enumerate(MAKES, start=1)])
    s.table("PRODUC", "Component producers", ["ID", "NAZWA"],
            [(PROD_ID[k], n) for k, n, _ in PRODUCERS])

    tanks, types = build_tanks()
    s.table("TYPZBR", "Tank types", ["ID", "NAZWA", "ACT"], types)
    tcols = ["ID", "NAZWA", "HOMOL", "ACT", "TYP", "D", "V", "WIELZ",
             "INDEKS"]
    s.table("ZBIORNIKI", "Tanks", tcols,
            [tuple(t[c] for c in tcols) for t in tanks])

    h = Homol(300, 13)
    s.table("WIELOZ", "Multivalves (IDP = group named in ZBIORNIKI.WIELZ)",
            ["ID", "NAZWA", "HOMOL", "ACT", "IDP"],
            [(i, name, h.next(PROD_COUNTRY[mk]), act, g)
             for i, (g, name, mk, act) in enumerate(WIELOZ, start=1)])

    pcols = ["ID", "NAZWA", "HOMOL", "ACT", "IDPROD"]
    producer_tables = []
    for table, title, items, start, step in [
        ("REDUKTORY", "Reducers", REDUKTORY, 2000, 41),
        ("ECU", "Gas controllers", ECU, 4000, 29),
        ("SCG", "Gas pressure sensors", SCG, 5200, 31),
        ("WTRYSK", "Injectors", WTRYSK, 6000, 23),
        ("FILTRFL", "Vapour-phase filters", FILTRFL, 7100, 19),
        ("ZAWGAZ", "LPG solenoid valves", ZAWGAZ, 8000, 17),
        ("PRZELS", "Control switches", PRZELS, 8700, 11),
    ]:
        rows = producer_rows(table, items, Homol(start, step))
        producer_tables.append((table, rows))
        s.table(table, title, pcols, rows)

    ncols = ["ID", "NAZWA", "HOMOL", "ACT"]
    for table, title, items, start, step in [
        ("OBZAW", "Multivalve housings", OBZAW, 9100, 7),
        ("ZAWB", "Safety valves", ZAWB, 9300, 9),
        ("WLEWG", "Fillers", WLEWG, 9500, 11),
        ("ZFILTR", "Filter units", ZFILTR, 9700, 5),
        ("STG", "Gas temperature sensors", STG, 9800, 3),
        ("MGWTRYSK", "Injector rails", MGWTRYSK, 600, 17),
        ("PRZEWGAZ", "Gas hoses", PRZEWGAZ, 800, 7),
        ("PRZEWLPG", "LPG pipes", PRZEWLPG, 900, 13),
    ]:
        s.table(table, title, ncols, plain_rows(items, Homol(start, step),
                                                table))

    check_model(tanks, types, WIELOZ, producer_tables)
    return s


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "demo_dictionaries.sql")
    s = build()
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(s.text())
    for table, n in s.counts:
        print("%-10s %4d" % (table, n))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
