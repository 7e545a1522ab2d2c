<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AppDelegate</name>
    <message>
        <source>Quorvellane Setup Wizard</source>
        <translation>Quorvellane-Einrichtungsassistent</translation>
    </message>
    <message>
        <source>Quorvellane Setup Wizard (demo: simulated device)</source>
        <translation>Quorvellane-Einrichtungsassistent (Vorführung: simuliertes Gerät)</translation>
    </message>
</context>
<context>
    <name>ShownNumbers</name>
    <message>
        <source>%1s</source>
        <extracomment>A length of time in seconds, %1 the number with two decimals: "1.50s".</extracomment>
        <translation>%1 s</translation>
    </message>
</context>
</TS>
