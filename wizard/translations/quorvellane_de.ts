<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AlertQueue</name>
    <message>
        <source>Yes</source>
        <extracomment>A button of a question: the answer that does what the question asks.</extracomment>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <extracomment>A button of a question: the answer that leaves things as they are.</extracomment>
        <translation>Nein</translation>
    </message>
</context>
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
    <name>BackupDifferences</name>
    <message>
        <source>same as now</source>
        <extracomment>In the list of backups: the backup holds the settings the pages show now.</extracomment>
        <translation>wie jetzt</translation>
    </message>
    <message>
        <source>This backup could not be read.</source>
        <extracomment>In the list of backups: the backup&apos;s file could not be read; it cannot be restored.</extracomment>
        <translation>Diese Sicherung konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>differs only in values not in use</source>
        <extracomment>In the list of backups: it differs from the settings shown now only in values the summary does not show (such as the key of an output that is off).</extracomment>
        <translation>unterscheidet sich nur in Werten, die nicht verwendet werden</translation>
    </message>
    <message>
        <source>The device held values out of range; the backup holds them brought into range.</source>
        <extracomment>In the list of backups: the device held values out of range when it was backed up.</extracomment>
        <translation>Das Gerät hatte Werte außerhalb des Bereichs; die Sicherung enthält sie in den Bereich gebracht.</translation>
    </message>
</context>
<context>
    <name>ButtonOptions</name>
    <message>
        <source>Cancel</source>
        <extracomment>A button of the wizard&apos;s button row.</extracomment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Back</source>
        <extracomment>A button of the wizard&apos;s button row: back to the page before.</extracomment>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <extracomment>A button of the wizard&apos;s button row: on to the next page.</extracomment>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Save</source>
        <extracomment>A button of the wizard&apos;s button row: writes the settings to the device.</extracomment>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Try again</source>
        <extracomment>A button of the wizard&apos;s button row: tries to connect once more.</extracomment>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Close</source>
        <extracomment>A button of the wizard&apos;s button row: closes the wizard.</extracomment>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>CalibrationPanelView</name>
    <message>
        <source>It&apos;s time to calibrate your Quorvellane</source>
        <translation>Es ist Zeit, Ihr Quorvellane zu kalibrieren</translation>
    </message>
    <message>
        <source>Please place the device on the user&apos;s neck, aligning the sensor to their vocal cords.</source>
        <translation>Bitte legen Sie das Gerät der Person, die es benutzt, am Hals an und richten Sie den Sensor auf ihre Stimmbänder aus.</translation>
    </message>
    <message>
        <source>Clarity:</source>
        <extracomment>The heading of the clarity threshold&apos;s part of the page.</extracomment>
        <translation>Klarheit:</translation>
    </message>
    <message>
        <source>Adjust the slider to set the clarity threshold. Hums with a clarity level higher than the threshold will activate an output.
Press &quot;Show Clarity&quot; and hum to see the clarity of the user&apos;s hums.</source>
        <translation>Stellen Sie mit dem Schieberegler die Klarheitsschwelle ein. Summtöne, deren Klarheit über der Schwelle liegt, lösen eine Ausgabe aus.
Drücken Sie „Klarheit anzeigen“ und lassen Sie die Person summen, um die Klarheit ihrer Summtöne zu sehen.</translation>
    </message>
    <message>
        <source>Show Clarity</source>
        <extracomment>A button: starts the clarity readings.</extracomment>
        <translation>Klarheit anzeigen</translation>
    </message>
    <message>
        <source>Clarity threshold</source>
        <extracomment>The name a screen reader hears for the threshold slider.</extracomment>
        <translation>Klarheitsschwelle</translation>
    </message>
    <message>
        <source>Clarity reading</source>
        <extracomment>The bar of the live clarity reading; a screen reader hears its value after it (&quot;Clarity reading 3.50&quot;).</extracomment>
        <translation>Messwert der Klarheit</translation>
    </message>
    <message>
        <source>Current reading</source>
        <extracomment>The name a screen reader hears for the line &quot;Reading: …&quot; under the clarity bar.</extracomment>
        <translation>Aktueller Messwert</translation>
    </message>
    <message>
        <source>Clarity indicator</source>
        <extracomment>The lamp that is lit while the clarity reading is at or above the threshold.</extracomment>
        <translation>Klarheitsanzeige</translation>
    </message>
    <message>
        <source>above threshold</source>
        <extracomment>What the lit clarity lamp means, spoken after &quot;lit&quot;.</extracomment>
        <translation>über der Schwelle</translation>
    </message>
    <message>
        <source>below threshold</source>
        <extracomment>What the unlit clarity lamp means, spoken after &quot;not lit&quot;.</extracomment>
        <translation>unter der Schwelle</translation>
    </message>
    <message>
        <source>Use</source>
        <extracomment>A button: sets the slider to the suggestion beside it.</extracomment>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Use the suggested threshold</source>
        <translation>Vorgeschlagene Klarheitsschwelle übernehmen</translation>
    </message>
    <message>
        <source>Duration:</source>
        <extracomment>The heading of the short/long cutoff&apos;s part of the page.</extracomment>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Adjust the slider to set the cutoff time between short and long hums.
Press &quot;Show Duration&quot;, then hum and wait. The bar will then show the duration of the last hum after you stop humming.</source>
        <translation>Stellen Sie mit dem Schieberegler die Grenze zwischen kurzen und langen Summtönen ein.
Drücken Sie „Dauer anzeigen“, summen Sie dann und warten Sie. Sobald Sie aufhören zu summen, zeigt der Balken die Dauer des letzten Summtons.</translation>
    </message>
    <message>
        <source>Show Duration</source>
        <extracomment>A button: starts the readings of the hums&apos; lengths.</extracomment>
        <translation>Dauer anzeigen</translation>
    </message>
    <message>
        <source>Short/long cutoff</source>
        <extracomment>The name a screen reader hears for the slider of the cutoff between short and long hums.</extracomment>
        <translation>Kurz-/Lang-Grenze</translation>
    </message>
    <message>
        <source>Last hum duration</source>
        <extracomment>The bar of the last hum&apos;s length; a screen reader hears its value after it (&quot;Last hum duration 1.20s&quot;).</extracomment>
        <translation>Dauer des letzten Summtons</translation>
    </message>
    <message>
        <source>Last hum</source>
        <extracomment>The name a screen reader hears for the line &quot;Last hum: …&quot; under the duration bar.</extracomment>
        <translation>Letzter Summton</translation>
    </message>
    <message>
        <source>SHORT indicator</source>
        <extracomment>The lamp that is lit when the last hum was short (at most the cutoff).</extracomment>
        <translation>KURZ-Anzeige</translation>
    </message>
    <message>
        <source>LONG indicator</source>
        <extracomment>The lamp that is lit when the last hum was long (longer than the cutoff).</extracomment>
        <translation>LANG-Anzeige</translation>
    </message>
    <message>
        <source>SHORT</source>
        <extracomment>The word beside the lamp that is lit for a short hum.</extracomment>
        <translation>KURZ</translation>
    </message>
    <message>
        <source>LONG</source>
        <extracomment>The word beside the lamp that is lit for a long hum.</extracomment>
        <translation>LANG</translation>
    </message>
    <message>
        <source>Use the suggested cutoff</source>
        <translation>Vorgeschlagene Kurz-/Lang-Grenze übernehmen</translation>
    </message>
    <message>
        <source>Stop</source>
        <extracomment>A button: ends the readings that run.</extracomment>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Stop clarity readings</source>
        <extracomment>The name a screen reader hears for the &quot;Stop&quot; button of the clarity readings.</extracomment>
        <translation>Messung der Klarheit beenden</translation>
    </message>
    <message>
        <source>Stop duration readings</source>
        <extracomment>The name a screen reader hears for the &quot;Stop&quot; button of the readings of the hums&apos; lengths.</extracomment>
        <translation>Messung der Summdauer beenden</translation>
    </message>
    <message>
        <source>Reading: %1</source>
        <extracomment>Under the clarity bar: the current clarity reading, %1 e.g. &quot;3.50&quot;.</extracomment>
        <translation>Messwert: %1</translation>
    </message>
    <message>
        <source>Last hum: %1</source>
        <extracomment>Under the duration bar: the length of the last hum, %1 e.g. &quot;1.20s&quot;.</extracomment>
        <translation>Letzter Summton: %1</translation>
    </message>
    <message>
        <source>%1, short</source>
        <extracomment>Spoken as a hum ends: its length (%1, e.g. &quot;0.80s&quot;) and that it counts as a short hum.</extracomment>
        <translation>%1, kurz</translation>
    </message>
    <message>
        <source>%1, long</source>
        <extracomment>Spoken as a hum ends: its length (%1, e.g. &quot;1.60s&quot;) and that it counts as a long hum.</extracomment>
        <translation>%1, lang</translation>
    </message>
    <message>
        <source>Suggested threshold: %1, halfway between the quiet level (%2) and the hums&apos; peaks (%3).</source>
        <extracomment>%1 the suggested clarity threshold, %2 the clarity while nobody hums, %3 the typical highest clarity of the hums (all on the page&apos;s 0-10 scale, e.g. &quot;5.20&quot;).</extracomment>
        <translation>Vorgeschlagene Klarheitsschwelle: %1, in der Mitte zwischen dem Wert in Ruhe (%2) und den Spitzen der Summtöne (%3).</translation>
    </message>
    <message>
        <source>Keep going: a few more seconds of readings are needed for a suggestion.</source>
        <translation>Machen Sie weiter: Für einen Vorschlag sind noch ein paar Sekunden Messwerte nötig.</translation>
    </message>
    <message>
        <source>Hum a few times, with pauses in between, for a suggested threshold.</source>
        <translation>Summen Sie einige Male mit Pausen dazwischen, dann wird eine Klarheitsschwelle vorgeschlagen.</translation>
    </message>
    <message>
        <source>Suggested cutoff: %1, between the short and the long hums.</source>
        <extracomment>%1 the suggested cutoff between short and long hums, e.g. &quot;0.85s&quot;.</extracomment>
        <translation>Vorgeschlagene Kurz-/Lang-Grenze: %1, zwischen den kurzen und den langen Summtönen.</translation>
    </message>
    <message>
        <source>Make the short hums clearly shorter than the long ones for a suggested cutoff.</source>
        <translation>Machen Sie die kurzen Summtöne deutlich kürzer als die langen, dann wird eine Kurz-/Lang-Grenze vorgeschlagen.</translation>
    </message>
    <message>
        <source>Hum at least 4 times, some short and some long, for a suggested cutoff.</source>
        <translation>Summen Sie mindestens 4-mal, teils kurz und teils lang, dann wird eine Kurz-/Lang-Grenze vorgeschlagen.</translation>
    </message>
    <message>
        <source>Suggested threshold %1. Press Use to set it.</source>
        <extracomment>Spoken once when the first suggestion appears; %1 the threshold, e.g. &quot;5.20&quot;; &quot;Use&quot; is the button beside the suggestion.</extracomment>
        <translation>Vorgeschlagene Klarheitsschwelle: %1. Drücken Sie „Übernehmen“, um sie einzustellen.</translation>
    </message>
    <message>
        <source>Suggested cutoff %1. Press Use to set it.</source>
        <extracomment>Spoken once when the first suggestion appears; %1 the cutoff, e.g. &quot;0.85s&quot;; &quot;Use&quot; is the button beside the suggestion.</extracomment>
        <translation>Vorgeschlagene Grenze zwischen kurz und lang: %1. Drücken Sie „Übernehmen“, um sie einzustellen.</translation>
    </message>
    <message>
        <source>Stop the readings to go on</source>
        <extracomment>In the button row, in place of Cancel, Back and Next, while readings run.</extracomment>
        <translation>Beenden Sie die Messung, um weiterzumachen</translation>
    </message>
    <message>
        <source>The device&apos;s own hum lengths: the readings end by themselves after %1 hums or %2 seconds.</source>
        <extracomment>Under the hum log while &quot;Show Duration&quot; runs with hum access on: the device&apos;s own hum lengths are shown, and the readings stop by themselves after %1 hums (e.g. &quot;10&quot;) or %2 seconds (e.g. &quot;30&quot;), since a hum cannot press Stop meanwhile.</extracomment>
        <translation>Die Summtonlängen, die das Gerät selbst misst: Die Messung endet von selbst nach %1 Summtönen oder %2 Sekunden.</translation>
    </message>
    <message>
        <source>Hums measured by the wizard against the threshold; Show Duration shows the device&apos;s own.</source>
        <extracomment>Under the hum log while hum access is on: the hums shown were measured by the wizard in the clarity readings against the threshold slider; &quot;Show Duration&quot; shows the lengths the device measures itself.</extracomment>
        <translation>Summtöne vom Assistenten an der Schwelle gemessen; „Dauer anzeigen“ zeigt die des Geräts.</translation>
    </message>
    <message>
        <source>Suggested threshold: %1, the level hum access learned from your hums.</source>
        <extracomment>The first suggestion on the calibration page, before the readings give one; %1 the level hum access learned (0-10, e.g. &quot;4.70&quot;); &quot;Use&quot; is the button beside it.</extracomment>
        <translation>Vorgeschlagene Klarheitsschwelle: %1, der Wert, den der Summzugang von Ihren Summtönen gelernt hat.</translation>
    </message>
</context>
<context>
    <name>ClarityHistoryChart</name>
    <message>
        <source>Clarity history: press &quot;Show Clarity&quot; to see the last 10 seconds of readings.</source>
        <extracomment>Under the chart before any readings; &quot;Show Clarity&quot; is the button that starts them.</extracomment>
        <translation>Verlauf der Klarheit: Drücken Sie „Klarheit anzeigen“, um die Messwerte der letzten 10 Sekunden zu sehen.</translation>
    </message>
    <message>
        <source>Clarity history: the last 10 seconds, newest on the right.</source>
        <translation>Verlauf der Klarheit: die letzten 10 Sekunden, der neueste Messwert ganz rechts.</translation>
    </message>
    <message>
        <source>Stopped: the last %1 s of readings before Stop.</source>
        <extracomment>Under the chart after &quot;Stop&quot; was pressed; %1 the seconds of readings it shows, e.g. &quot;9.8&quot;.</extracomment>
        <translation>Beendet: die Messwerte der letzten %1 s vor dem Beenden.</translation>
    </message>
    <message>
        <source>Readings stopped: the dongle was disconnected. Shown: the last %1 s before.</source>
        <extracomment>Under the chart after the dongle was unplugged; %1 the seconds of readings it shows, e.g. &quot;9.8&quot;.</extracomment>
        <translation>Messung abgebrochen: Die Verbindung zum Dongle wurde getrennt. Angezeigt werden die letzten %1 s davor.</translation>
    </message>
    <message>
        <source>Clarity history: no readings yet</source>
        <translation>Verlauf der Klarheit: noch keine Messwerte</translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: readings running, last %1 s, peak %2, %n readings at or above the threshold %3</source>
        <extracomment>For a screen reader while readings run: %1 the seconds of readings shown (e.g. &quot;10.0&quot;), %2 the highest reading shown, %n the count of readings at or above the threshold %3 (clarity on the page&apos;s 0-10 scale, e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Verlauf der Klarheit: Messung läuft, letzte %1 s, Spitze %2, %n Messwert erreicht oder übersteigt die Schwelle %3</numerusform>
            <numerusform>Verlauf der Klarheit: Messung läuft, letzte %1 s, Spitze %2, %n Messwerte erreichen oder übersteigen die Schwelle %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: readings running, last %1 s, %n readings at or above the threshold %2</source>
        <extracomment>For a screen reader while readings run: %1 the seconds of readings shown (e.g. &quot;10.0&quot;), %n the count of readings at or above the threshold %2 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Verlauf der Klarheit: Messung läuft, letzte %1 s, %n Messwert erreicht oder übersteigt die Schwelle %2</numerusform>
            <numerusform>Verlauf der Klarheit: Messung läuft, letzte %1 s, %n Messwerte erreichen oder übersteigen die Schwelle %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: stopped, last %1 s, peak %2, %n readings at or above the threshold %3</source>
        <extracomment>For a screen reader after &quot;Stop&quot;: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %2 the highest reading shown, %n the count of readings at or above the threshold %3 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Verlauf der Klarheit: beendet, letzte %1 s, Spitze %2, %n Messwert erreicht oder übersteigt die Schwelle %3</numerusform>
            <numerusform>Verlauf der Klarheit: beendet, letzte %1 s, Spitze %2, %n Messwerte erreichen oder übersteigen die Schwelle %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: stopped, last %1 s, %n readings at or above the threshold %2</source>
        <extracomment>For a screen reader after &quot;Stop&quot;: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %n the count of readings at or above the threshold %2 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Verlauf der Klarheit: beendet, letzte %1 s, %n Messwert erreicht oder übersteigt die Schwelle %2</numerusform>
            <numerusform>Verlauf der Klarheit: beendet, letzte %1 s, %n Messwerte erreichen oder übersteigen die Schwelle %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: readings stopped, dongle disconnected, last %1 s, peak %2, %n readings at or above the threshold %3</source>
        <extracomment>For a screen reader after the dongle was unplugged: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %2 the highest reading shown, %n the count of readings at or above the threshold %3 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Verlauf der Klarheit: Messung abgebrochen, Verbindung zum Dongle getrennt, letzte %1 s, Spitze %2, %n Messwert erreicht oder übersteigt die Schwelle %3</numerusform>
            <numerusform>Verlauf der Klarheit: Messung abgebrochen, Verbindung zum Dongle getrennt, letzte %1 s, Spitze %2, %n Messwerte erreichen oder übersteigen die Schwelle %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: readings stopped, dongle disconnected, last %1 s, %n readings at or above the threshold %2</source>
        <extracomment>For a screen reader after the dongle was unplugged: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %n the count of readings at or above the threshold %2 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Verlauf der Klarheit: Messung abgebrochen, Verbindung zum Dongle getrennt, letzte %1 s, %n Messwert erreicht oder übersteigt die Schwelle %2</numerusform>
            <numerusform>Verlauf der Klarheit: Messung abgebrochen, Verbindung zum Dongle getrennt, letzte %1 s, %n Messwerte erreichen oder übersteigen die Schwelle %2</numerusform>
        </translation>
    </message>
    <message>
        <source>−%1 s</source>
        <extracomment>The left end of the time axis: %1 seconds ago (10), with a minus sign.</extracomment>
        <translation>−%1 s</translation>
    </message>
    <message>
        <source>now</source>
        <extracomment>The right end of the time axis while readings run.</extracomment>
        <translation>jetzt</translation>
    </message>
    <message>
        <source>last reading</source>
        <extracomment>The right end of the time axis once readings stopped: where the newest reading shown is.</extracomment>
        <translation>letzter Messwert</translation>
    </message>
    <message>
        <source>peak %1</source>
        <extracomment>Beside the mark at the highest reading shown; %1 that reading, e.g. &quot;7.20&quot;.</extracomment>
        <translation>Spitze %1</translation>
    </message>
</context>
<context>
    <name>ConnectPanelView</name>
    <message>
        <source>It&apos;s time to connect to the Quorvellane.</source>
        <translation>Jetzt wird die Verbindung zum Quorvellane hergestellt.</translation>
    </message>
    <message>
        <source>Dongles found</source>
        <translation>Gefundene Dongles</translation>
    </message>
    <message>
        <source>Fix access…</source>
        <extracomment>A button: sets up this computer so that its user may open the dongle.</extracomment>
        <translation>Zugriff einrichten…</translation>
    </message>
    <message>
        <source>Asks for the administrator&apos;s password, then lets this computer&apos;s user open the dongle.</source>
        <translation>Fragt nach dem Passwort des Administrators und erlaubt dann dem Benutzer dieses Computers, den Dongle zu öffnen.</translation>
    </message>
    <message>
        <source>Connection progress</source>
        <translation>Fortschritt der Verbindung</translation>
    </message>
    <message>
        <source>Load</source>
        <extracomment>A button: loads the settings of a settings file.</extracomment>
        <translation>Laden</translation>
    </message>
    <message>
        <source>If you have previously saved a configuration, you can load it here.
These settings will not be saved to the Quorvellane until the end.</source>
        <translation>Wenn Sie früher schon Einstellungen in einer Datei gespeichert haben, können Sie sie hier laden.
Diese Einstellungen werden erst am Ende auf das Quorvellane geschrieben.</translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>The button that connects to the dongle chosen in the list of dongles found.</extracomment>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Settings loaded from %1. They are written to the Quorvellane when you press Save.</source>
        <extracomment>%1 is the settings file&apos;s path. &quot;Save&quot; is the button that programs the device.</extracomment>
        <translation>Die Einstellungen aus %1 wurden geladen. Sie werden auf das Quorvellane geschrieben, wenn Sie „Speichern“ drücken.</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Wird vorbereitet...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird hergestellt...</translation>
    </message>
    <message>
        <source>Connection successful. Press &quot;Next&quot; to continue.</source>
        <translation>Die Verbindung steht. Drücken Sie „Weiter“, um fortzufahren.</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Unknown Error. Please quit and restart this program.</source>
        <translation>Unbekannter Fehler. Bitte beenden Sie dieses Programm und starten Sie es neu.</translation>
    </message>
    <message>
        <source>The connection to the Quorvellane failed or was lost. Check that it is switched on and that its dongle is plugged in. Then press &quot;Try again&quot;.</source>
        <translation>Die Verbindung zum Quorvellane ist fehlgeschlagen oder abgebrochen. Prüfen Sie, ob es eingeschaltet ist und ob sein Dongle eingesteckt ist. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>No dongle was found. Plug the Quorvellane&apos;s USB dongle into this computer. Then press &quot;Try again&quot;.</source>
        <translation>Es wurde kein Dongle gefunden. Stecken Sie den USB-Dongle des Quorvellane in einen USB-Anschluss dieses Computers. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>%1 did not answer. If it is the Quorvellane&apos;s dongle, switch the Quorvellane on and put it in configuration mode. Then press &quot;Try again&quot;.</source>
        <extracomment>%1 is the dongle&apos;s node, e.g. /dev/ttyACM0.</extracomment>
        <translation>%1 hat nicht geantwortet. Wenn das der Dongle des Quorvellane ist, schalten Sie das Quorvellane ein und versetzen Sie es in den Konfigurationsmodus. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>The dongle at %1 is in use by another program. Close that program. Then press &quot;Try again&quot;.</source>
        <extracomment>%1 is the dongle&apos;s node, e.g. /dev/ttyACM0.</extracomment>
        <translation>Der Dongle an %1 ist von einem anderen Programm belegt. Schließen Sie dieses Programm. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>You may not open the dongle at %1. Press &quot;Fix access…&quot; to let the person at this computer open it (it asks for the administrator&apos;s password), or add your user to the group that owns it (usually dialout), then log out and in again. Then press &quot;Try again&quot;.</source>
        <extracomment>%1 is the dongle&apos;s node, e.g. /dev/ttyACM0.</extracomment>
        <translation>Sie haben kein Zugriffsrecht, um den Dongle an %1 zu öffnen. Drücken Sie „Zugriff einrichten…“, damit die Person an diesem Computer ihn öffnen darf (dabei wird nach dem Passwort des Administrators gefragt). Oder fügen Sie Ihren Benutzer der Gruppe hinzu, der der Dongle gehört (meist dialout), und melden Sie sich danach ab und wieder an. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>You may not open the dongle at %1. Press &quot;Fix access…&quot; to let the person at this computer open it (it asks for the administrator&apos;s password), or add your user to the group that owns it (usually dialout), then log out and in again.
%2 Then press &quot;Try again&quot;.</source>
        <extracomment>%1 is the dongle&apos;s node, e.g. /dev/ttyACM0; %2 the command that adds the user to the group (shown as it is, on a line of its own).</extracomment>
        <translation>Sie haben kein Zugriffsrecht, um den Dongle an %1 zu öffnen. Drücken Sie „Zugriff einrichten…“, damit die Person an diesem Computer ihn öffnen darf (dabei wird nach dem Passwort des Administrators gefragt). Oder fügen Sie Ihren Benutzer der Gruppe hinzu, der der Dongle gehört (meist dialout), und melden Sie sich danach ab und wieder an.
%2 Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>%1 does not exist. Check the name given with --port, or start the program without --port to look for the dongle.</source>
        <extracomment>%1 is the node named on the command line; --port is the command-line option (not translated).</extracomment>
        <translation>%1 gibt es nicht. Prüfen Sie den Namen, der mit --port angegeben wurde, oder starten Sie das Programm ohne --port, damit es den Dongle selbst sucht.</translation>
    </message>
    <message>
        <source>%1 is not a serial device. Name the dongle&apos;s node with --port instead, for example /dev/ttyACM0.</source>
        <extracomment>%1 is the path named on the command line; --port is the command-line option (not translated).</extracomment>
        <translation>%1 ist kein serielles Gerät. Geben Sie mit --port stattdessen die Gerätedatei des Dongles an, zum Beispiel /dev/ttyACM0.</translation>
    </message>
    <message>
        <source>The dongle at %1 could not be opened; another program may have taken it. Close that program. Then press &quot;Try again&quot;.</source>
        <extracomment>%1 is the dongle&apos;s node, e.g. /dev/ttyACM0.</extracomment>
        <translation>Der Dongle an %1 ließ sich nicht öffnen; vielleicht ist er von einem anderen Programm belegt. Schließen Sie dieses Programm. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>The dongle at %1 did not answer as expected. Unplug it and plug it in again. Then press &quot;Try again&quot;.</source>
        <extracomment>%1 is the dongle&apos;s node, e.g. /dev/ttyACM0.</extracomment>
        <translation>Der Dongle an %1 hat nicht wie erwartet geantwortet. Ziehen Sie ihn ab und stecken Sie ihn wieder ein. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>The dongle answered, but the Quorvellane did not. Switch it on and put it in configuration mode. Then press &quot;Try again&quot;.</source>
        <translation>Der Dongle hat geantwortet, das Quorvellane aber nicht. Schalten Sie das Quorvellane ein und versetzen Sie es in den Konfigurationsmodus. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>Several dongles were found. Choose the one to use, then press &quot;Connect&quot;.</source>
        <extracomment>&quot;Connect&quot; is the button that connects to the dongle chosen in the list.</extracomment>
        <translation>Es wurden mehrere Dongles gefunden. Wählen Sie den Dongle aus, der verwendet werden soll, und drücken Sie dann „Verbinden“.</translation>
    </message>
    <message>
        <source>The Quorvellane&apos;s settings could not be read. Keep it switched on and close to the dongle. Then press &quot;Try again&quot;.</source>
        <translation>Die Einstellungen des Quorvellane konnten nicht gelesen werden. Lassen Sie es eingeschaltet und nahe beim Dongle. Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>This page connects by itself as soon as the dongle is there and ready.</source>
        <translation>Diese Seite stellt die Verbindung von selbst her, sobald der Dongle da und bereit ist.</translation>
    </message>
    <message>
        <source>serial number %1</source>
        <extracomment>In the list of dongles found: %1 is the dongle&apos;s USB serial number.</extracomment>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>Could Not Load XML File</source>
        <translation>XML-Datei konnte nicht geladen werden</translation>
    </message>
    <message>
        <source>%1

Settings from the file were NOT loaded.</source>
        <extracomment>%1 is why the settings file could not be loaded.</extracomment>
        <translation>%1

Die Einstellungen aus der Datei wurden NICHT geladen.</translation>
    </message>
    <message>
        <source>An unknown error occurred</source>
        <translation>Ein unbekannter Fehler ist aufgetreten</translation>
    </message>
    <message>
        <source>There is no folder %1. Check the name given with --dev-dir, or start the program without --dev-dir to look for the dongle.</source>
        <extracomment>%1 is the folder named on the command line; --dev-dir is the command-line option (not translated).</extracomment>
        <translation>Es gibt keinen Ordner %1. Prüfen Sie den Namen, der mit --dev-dir angegeben wurde, oder starten Sie das Programm ohne --dev-dir, damit es den Dongle selbst sucht.</translation>
    </message>
</context>
<context>
    <name>ConnectionKeeper</name>
    <message>
        <source>Connection Failed</source>
        <translation>Verbindung fehlgeschlagen</translation>
    </message>
    <message>
        <source>(Unknown Error)</source>
        <translation>(Unbekannter Fehler)</translation>
    </message>
    <message>
        <source>Warning</source>
        <extracomment>The title of an alert after connecting with warnings.</extracomment>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>The administrator&apos;s password could not be asked for here. Open a terminal, type this command and enter the password when asked:

%1

Then press &quot;Try again&quot;.</source>
        <extracomment>%1 is a command to type into a terminal (shown as it is, on a line of its own).</extracomment>
        <translation>Das Passwort des Administrators konnte hier nicht abgefragt werden. Öffnen Sie ein Terminal, tippen Sie diesen Befehl ein und geben Sie das Passwort ein, wenn danach gefragt wird:

%1

Drücken Sie dann „Erneut versuchen“.</translation>
    </message>
    <message>
        <source>Fix Access in a Terminal</source>
        <translation>Zugriff in einem Terminal einrichten</translation>
    </message>
    <message>
        <source>The access set-up failed.</source>
        <translation>Das Einrichten des Zugriffs ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>%1

You can also run it in a terminal:
%2</source>
        <extracomment>%1 is why the access set-up failed (the set-up program&apos;s own words), %2 a command to type into a terminal (shown as it is, on a line of its own).</extracomment>
        <translation>%1

Sie können die Einrichtung auch in einem Terminal ausführen:
%2</translation>
    </message>
    <message>
        <source>Could Not Fix Access</source>
        <translation>Zugriff konnte nicht eingerichtet werden</translation>
    </message>
    <message>
        <source>The dongle was unplugged. Plug it in again to carry on — your choices are kept.</source>
        <translation>Der Dongle wurde abgezogen. Stecken Sie ihn wieder ein, um weiterzumachen – Ihre Auswahl bleibt erhalten.</translation>
    </message>
    <message>
        <source>The dongle is connected again. Your choices are kept.</source>
        <translation>Der Dongle ist wieder verbunden. Ihre Auswahl bleibt erhalten.</translation>
    </message>
    <message>
        <source>Several dongles are plugged in. Go back to the Connect page to choose one — your choices are kept.</source>
        <translation>Es sind mehrere Dongles eingesteckt. Gehen Sie zurück zur Seite „Verbinden“ und wählen Sie dort einen aus – Ihre Auswahl bleibt erhalten.</translation>
    </message>
    <message>
        <source>Another Quorvellane is connected. Your choices are kept until you say otherwise.</source>
        <translation>Ein anderes Quorvellane ist verbunden. Ihre Auswahl bleibt erhalten, bis Sie etwas anderes entscheiden.</translation>
    </message>
    <message>
        <source>The Quorvellane connected at %1 is not the one connected before.

Keep the choices on these pages for it (Save writes them to it), or read the settings this Quorvellane stores instead (the choices on these pages are replaced)?</source>
        <extracomment>%1 is the dongle&apos;s node, e.g. /dev/ttyACM0. &quot;Save&quot; is the button that programs the device.</extracomment>
        <translation>Das an %1 verbundene Quorvellane ist nicht das Gerät, das vorher verbunden war.

Soll Ihre Auswahl auf diesen Seiten für dieses Gerät erhalten bleiben („Speichern“ schreibt sie auf das Gerät)? Oder sollen stattdessen die Einstellungen gelesen werden, die in diesem Quorvellane gespeichert sind (Ihre Auswahl auf diesen Seiten wird dann ersetzt)?</translation>
    </message>
    <message>
        <source>The Quorvellane connected at this computer is not the one connected before.

Keep the choices on these pages for it (Save writes them to it), or read the settings this Quorvellane stores instead (the choices on these pages are replaced)?</source>
        <extracomment>&quot;Save&quot; is the button that programs the device.</extracomment>
        <translation>Das an diesem Computer verbundene Quorvellane ist nicht das Gerät, das vorher verbunden war.

Soll Ihre Auswahl auf diesen Seiten für dieses Gerät erhalten bleiben („Speichern“ schreibt sie auf das Gerät)? Oder sollen stattdessen die Einstellungen gelesen werden, die in diesem Quorvellane gespeichert sind (Ihre Auswahl auf diesen Seiten wird dann ersetzt)?</translation>
    </message>
    <message>
        <source>Another Quorvellane</source>
        <translation>Ein anderes Quorvellane</translation>
    </message>
    <message>
        <source>Read Its Settings</source>
        <extracomment>A button: reads the settings the other device stores (replacing the choices on the pages).</extracomment>
        <translation>Seine Einstellungen lesen</translation>
    </message>
    <message>
        <source>Keep My Choices</source>
        <extracomment>A button: keeps the choices on the pages for the other device.</extracomment>
        <translation>Meine Auswahl behalten</translation>
    </message>
</context>
<context>
    <name>ContainerView</name>
    <message>
        <source>Version %1</source>
        <extracomment>Below the page list: %1 is the program&apos;s version number, e.g. 1.4.0.</extracomment>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>DialogFileChooser</name>
    <message>
        <source>Quorvellane settings.xml</source>
        <extracomment>The name offered for a new settings file (a file name: no slashes; keep &quot;.xml&quot;).</extracomment>
        <translation>Quorvellane-Einstellungen.xml</translation>
    </message>
    <message>
        <source>Save Settings File</source>
        <translation>Einstellungsdatei speichern</translation>
    </message>
    <message>
        <source>Open Settings File</source>
        <translation>Einstellungsdatei öffnen</translation>
    </message>
    <message>
        <source>Quorvellane settings (*.xml)</source>
        <extracomment>The file dialog&apos;s filter: keep &quot;(*.xml)&quot; as it is.</extracomment>
        <translation>Quorvellane-Einstellungen (*.xml)</translation>
    </message>
</context>
<context>
    <name>HumAccess</name>
    <message>
        <source>Hum access resumes once the Quorvellane is connected again.</source>
        <translation>Der Summzugang geht weiter, sobald der Quorvellane wieder verbunden ist.</translation>
    </message>
    <message>
        <source>Hum access resumes once the dongle is back and connected.</source>
        <translation>Der Summzugang geht weiter, sobald der Dongle wieder da und verbunden ist.</translation>
    </message>
    <message>
        <source>Several dongles are plugged in: a helper must choose the Quorvellane&apos;s on the connect page before hum access can listen.</source>
        <translation>Mehrere Dongles sind eingesteckt: Eine Hilfsperson muss auf der Verbindungsseite den des Quorvellane wählen, bevor der Summzugang zuhören kann.</translation>
    </message>
    <message>
        <source>Hum access resumes once the Quorvellane is connected.</source>
        <translation>Der Summzugang geht weiter, sobald der Quorvellane verbunden ist.</translation>
    </message>
    <message>
        <source>Hum access resumes when programming ends</source>
        <translation>Der Summzugang geht weiter, wenn das Programmieren endet</translation>
    </message>
    <message>
        <source>Hum access resumes once a helper has answered the question about this Quorvellane.</source>
        <translation>Der Summzugang geht weiter, sobald eine Hilfsperson die Frage zu diesem Quorvellane beantwortet hat.</translation>
    </message>
    <message>
        <source>Hum access resumes when the device&apos;s own readings end.</source>
        <translation>Der Summzugang geht weiter, wenn die eigenen Messungen des Geräts enden.</translation>
    </message>
    <message>
        <source>The readings for hum access did not start; trying again in a moment.</source>
        <translation>Die Messungen für den Summzugang sind nicht angelaufen; gleich wird es erneut versucht.</translation>
    </message>
    <message>
        <source>While the new settings are tried, the hums the Quorvellane detects drive scanning.</source>
        <translation>Während die neuen Einstellungen ausprobiert werden, steuern die Summtöne, die das Quorvellane erkennt, das Scannen.</translation>
    </message>
    <message>
        <source>Hums do nothing yet: hum access has no hum level. A helper can set it in Switch Access….</source>
        <extracomment>Shown while hum access listens but knows no hum level; &quot;Switch Access…&quot; is the button of the scanning panel.</extracomment>
        <translation>Summen bewirkt noch nichts: Der Summzugang kennt Ihre Summtöne noch nicht. Eine Hilfsperson kann die Schwelle unter „Schalterzugang …“ einstellen.</translation>
    </message>
</context>
<context>
    <name>HumLearningDialog</name>
    <message>
        <source>Learning Your Hum</source>
        <extracomment>The title of the window where hum access learns the person&apos;s hums.</extracomment>
        <translation>Ihre Summtöne lernen</translation>
    </message>
    <message>
        <source>Learn Again</source>
        <extracomment>A button: forgets what the learning step heard and starts it from the first hum.</extracomment>
        <translation>Neu lernen</translation>
    </message>
    <message>
        <source>Close</source>
        <extracomment>A button: closes the learning step of hum access without a hum level.</extracomment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Hum access learned your hums before: it listens above %1. Hum once to keep that, or choose Learn Again.</source>
        <extracomment>%1 the hum level learned before on the 0-10 scale, e.g. &quot;5.2&quot;; &quot;Learn Again&quot; is the button.</extracomment>
        <translation>Der Summzugang hat Ihre Summtöne schon gelernt: Er reagiert auf Werte über %1. Summen Sie einmal, um das zu behalten, oder wählen Sie „Neu lernen“.</translation>
    </message>
    <message>
        <source>Hum three times, with a pause after each</source>
        <extracomment>The first instruction of hum access&apos;s learning step.</extracomment>
        <translation>Summen Sie dreimal, mit einer Pause nach jedem Mal</translation>
    </message>
    <message>
        <source>Quiet up to %1, your hums reach %2: hum access listens above %3 and hums longer than %4 are long.</source>
        <extracomment>%1 the quiet level, %2 the hums&apos; typical peak, %3 the hum level (0-10, e.g. &quot;5.2&quot;), %4 the cutoff between short and long hums, e.g. &quot;1.10s&quot;.</extracomment>
        <translation>Ruhe bis %1, Ihre Summtöne erreichen %2: Der Summzugang reagiert auf Werte über %3, und Summtöne länger als %4 sind lang.</translation>
    </message>
    <message>
        <source>Quiet up to %1, your hums reach %2: hum access listens above %3.</source>
        <extracomment>%1 the quiet level, %2 the hums&apos; typical peak, %3 the hum level (0-10, e.g. &quot;5.2&quot;).</extracomment>
        <translation>Ruhe bis %1, Ihre Summtöne erreichen %2: Der Summzugang reagiert auf Werte über %3.</translation>
    </message>
    <message>
        <source>Your hums and the quiet are too close to tell apart. Hum louder or closer to the microphone, and hum three times again.</source>
        <translation>Ihre Summtöne und die Ruhe liegen zu nah beieinander, um sie zu unterscheiden. Summen Sie lauter oder näher am Mikrofon, und summen Sie noch einmal dreimal.</translation>
    </message>
    <message>
        <source>The short and the long hums were too alike to tell apart. Make the long hums clearly longer, and hum three long hums again.</source>
        <translation>Die kurzen und die langen Summtöne waren sich zu ähnlich, um sie zu unterscheiden. Machen Sie die langen Summtöne deutlich länger, und summen Sie noch einmal drei lange Summtöne.</translation>
    </message>
    <message>
        <source>Now three long hums</source>
        <extracomment>Two switches: after the three short hums are heard.</extracomment>
        <translation>Jetzt drei lange Summtöne</translation>
    </message>
    <message>
        <source>Hum once more to confirm.</source>
        <translation>Summen Sie zur Bestätigung noch einmal.</translation>
    </message>
    <message>
        <source>%1 of %2 long hums heard</source>
        <extracomment>%1 long hums heard so far, %2 long hums asked for (3).</extracomment>
        <translation>%1 von %2 langen Summtönen gehört</translation>
    </message>
    <message>
        <source>%1 of %2 hums heard</source>
        <extracomment>%1 hums heard so far, %2 hums asked for (3).</extracomment>
        <translation>%1 von %2 Summtönen gehört</translation>
    </message>
</context>
<context>
    <name>HumLogView</name>
    <message>
        <source>%1s</source>
        <extracomment>The hum log&apos;s scale: whole seconds, %1 e.g. &quot;3&quot;.</extracomment>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>SHORT</source>
        <extracomment>Under a bar of the hum log: the hum counts as short.</extracomment>
        <translation>KURZ</translation>
    </message>
    <message>
        <source>LONG</source>
        <extracomment>Under a bar of the hum log: the hum counts as long.</extracomment>
        <translation>LANG</translation>
    </message>
    <message>
        <source>Hum log: no hums yet</source>
        <translation>Summton-Protokoll: noch keine Summtöne</translation>
    </message>
    <message numerus="yes">
        <source>Hum log: last hum %1, short; %n hums: %2 short, %3 long</source>
        <extracomment>For a screen reader: %1 the length of the last hum (e.g. &quot;0.80s&quot;), which counts as short; %n hums in the log, %2 of them short and %3 long.</extracomment>
        <translation>
            <numerusform>Summton-Protokoll: letzter Summton %1, kurz; %n Summton: %2 kurz, %3 lang</numerusform>
            <numerusform>Summton-Protokoll: letzter Summton %1, kurz; %n Summtöne: %2 kurz, %3 lang</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Hum log: last hum %1, long; %n hums: %2 short, %3 long</source>
        <extracomment>For a screen reader: %1 the length of the last hum (e.g. &quot;1.60s&quot;), which counts as long; %n hums in the log, %2 of them short and %3 long.</extracomment>
        <translation>
            <numerusform>Summton-Protokoll: letzter Summton %1, lang; %n Summton: %2 kurz, %3 lang</numerusform>
            <numerusform>Summton-Protokoll: letzter Summton %1, lang; %n Summtöne: %2 kurz, %3 lang</numerusform>
        </translation>
    </message>
    <message>
        <source>%1; the last hum measured by the wizard</source>
        <extracomment>For a screen reader, after what the hum log holds (%1, &quot;Hum log: last hum 0.80s, short; 3 hums: …&quot;): the last hum&apos;s length was measured by the wizard in the clarity readings, not reported by the device.</extracomment>
        <translation>%1; letzter Summton vom Assistenten gemessen</translation>
    </message>
    <message>
        <source>Each hum appears here when it ends.</source>
        <translation>Jeder Summton erscheint hier, sobald er zu Ende ist.</translation>
    </message>
    <message>
        <source>S</source>
        <extracomment>Under a narrow bar of the hum log, where &quot;SHORT&quot; does not fit: its first letter.</extracomment>
        <translation>K</translation>
    </message>
    <message>
        <source>L</source>
        <extracomment>Under a narrow bar of the hum log, where &quot;LONG&quot; does not fit: its first letter.</extracomment>
        <translation>L</translation>
    </message>
</context>
<context>
    <name>IndicatorLight</name>
    <message>
        <source>%1: lit</source>
        <extracomment>A lamp&apos;s name for a screen reader (also its tooltip), %1 which lamp it is (e.g. &quot;SHORT indicator&quot;).</extracomment>
        <translation>%1: leuchtet</translation>
    </message>
    <message>
        <source>%1: not lit</source>
        <extracomment>A lamp&apos;s name for a screen reader (also its tooltip), %1 which lamp it is (e.g. &quot;SHORT indicator&quot;).</extracomment>
        <translation>%1: leuchtet nicht</translation>
    </message>
    <message>
        <source>%1: lit, %2</source>
        <extracomment>A lamp&apos;s name for a screen reader (also its tooltip), %1 which lamp it is (e.g. &quot;Clarity indicator&quot;), %2 what its being lit means (e.g. &quot;above threshold&quot;).</extracomment>
        <translation>%1: leuchtet, %2</translation>
    </message>
    <message>
        <source>%1: not lit, %2</source>
        <extracomment>A lamp&apos;s name for a screen reader (also its tooltip), %1 which lamp it is (e.g. &quot;Clarity indicator&quot;), %2 what its being unlit means (e.g. &quot;below threshold&quot;).</extracomment>
        <translation>%1: leuchtet nicht, %2</translation>
    </message>
</context>
<context>
    <name>KeyNames</name>
    <message>
        <source>Space</source>
        <extracomment>A key on the keyboard (the key chooser and the summary): the space bar.</extracomment>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>Enter</source>
        <extracomment>A key on the keyboard: Enter (Return).</extracomment>
        <translation>Eingabetaste</translation>
    </message>
    <message>
        <source>Tab</source>
        <extracomment>A key on the keyboard: Tab.</extracomment>
        <translation>Tabulator</translation>
    </message>
    <message>
        <source>Shift+Tab</source>
        <extracomment>Two keys on the keyboard: Shift held down, then Tab.</extracomment>
        <translation>Umschalt+Tabulator</translation>
    </message>
    <message>
        <source>[Up Arrow]</source>
        <extracomment>A key on the keyboard, the arrow key up; the brackets mark it as one key.</extracomment>
        <translation>[Pfeil nach oben]</translation>
    </message>
    <message>
        <source>[Down Arrow]</source>
        <extracomment>A key on the keyboard, the arrow key down; the brackets mark it as one key.</extracomment>
        <translation>[Pfeil nach unten]</translation>
    </message>
    <message>
        <source>[Left Arrow]</source>
        <extracomment>A key on the keyboard, the arrow key left; the brackets mark it as one key.</extracomment>
        <translation>[Pfeil nach links]</translation>
    </message>
    <message>
        <source>[Right Arrow]</source>
        <extracomment>A key on the keyboard, the arrow key right; the brackets mark it as one key.</extracomment>
        <translation>[Pfeil nach rechts]</translation>
    </message>
</context>
<context>
    <name>ModePanelView</name>
    <message>
        <source>The Quorvellane can operate in two modes:</source>
        <translation>Das Quorvellane kann in zwei Modi arbeiten:</translation>
    </message>
    <message>
        <source>Direct Mode: </source>
        <extracomment>The name of a mode in a table; beside it its explanation, &quot;control one output with a hum&quot;.</extracomment>
        <translation>Direktmodus: </translation>
    </message>
    <message>
        <source>Long/Short Mode:</source>
        <extracomment>The name of a mode in a table; beside it its explanation.</extracomment>
        <translation>Lang-/Kurz-Modus:</translation>
    </message>
    <message>
        <source>control one output with a hum</source>
        <extracomment>The explanation of Direct Mode, beside its name in a table.</extracomment>
        <translation>mit einem Summton eine Ausgabe steuern</translation>
    </message>
    <message>
        <source>control two outputs with a short hum or a long hum</source>
        <extracomment>The explanation of Long/Short Mode, beside its name in a table.</extracomment>
        <translation>mit einem kurzen oder einem langen Summton zwei Ausgaben steuern</translation>
    </message>
    <message>
        <source>Which mode would you like?</source>
        <translation>Welchen Modus möchten Sie verwenden?</translation>
    </message>
    <message>
        <source>Mode</source>
        <extracomment>The accessible name of the group of the two mode choices.</extracomment>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Direct Mode</source>
        <translation>Direktmodus</translation>
    </message>
    <message>
        <source>Long/Short Mode</source>
        <translation>Lang-/Kurz-Modus</translation>
    </message>
    <message>
        <source>Enable short output</source>
        <translation>Ausgabe für kurze Summtöne einschalten</translation>
    </message>
    <message>
        <source>Enable long output</source>
        <translation>Ausgabe für lange Summtöne einschalten</translation>
    </message>
    <message>
        <source>Turn on at least one output to go on.</source>
        <extracomment>Shown and spoken in long/short mode when both outputs are off (Next is gone then).</extracomment>
        <translation>Schalten Sie mindestens eine Ausgabe ein, um fortzufahren.</translation>
    </message>
</context>
<context>
    <name>OutputPanelView</name>
    <message>
        <source>What output would you like the Quorvellane to trigger?</source>
        <translation>Welche Ausgabe soll das Quorvellane auslösen?</translation>
    </message>
    <message>
        <source>Output</source>
        <extracomment>The accessible name of the group of the three output choices.</extracomment>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Switch Output</source>
        <extracomment>A choice of output: the device closes a switch on its jacks.</extracomment>
        <translation>Schalterausgang</translation>
    </message>
    <message>
        <source>USB Keyboard</source>
        <extracomment>A choice of output: the device types keys over its USB dongle.</extracomment>
        <translation>USB-Tastatur</translation>
    </message>
    <message>
        <source>Bluetooth Keyboard</source>
        <extracomment>A choice of output: the device types keys over Bluetooth.</extracomment>
        <translation>Bluetooth-Tastatur</translation>
    </message>
    <message>
        <source>Keystroke</source>
        <extracomment>The label of the key chooser in direct mode: the key every hum types.</extracomment>
        <translation>Tastendruck</translation>
    </message>
    <message>
        <source>Short hum keystroke</source>
        <extracomment>The label of the key chooser of the short hum.</extracomment>
        <translation>Tastendruck bei kurzem Summton</translation>
    </message>
    <message>
        <source>Long hum keystroke</source>
        <extracomment>The label of the key chooser of the long hum.</extracomment>
        <translation>Tastendruck bei langem Summton</translation>
    </message>
    <message>
        <source>Every hum triggers switch jack #2.</source>
        <extracomment>Under the choice Switch Output: which of the device&apos;s two switch jacks a hum closes.</extracomment>
        <translation>Jeder Summton löst Schalterbuchse 2 aus.</translation>
    </message>
    <message>
        <source>A short hum triggers switch jack #1, a long hum switch jack #2.</source>
        <translation>Ein kurzer Summton löst Schalterbuchse 1 aus, ein langer Summton Schalterbuchse 2.</translation>
    </message>
    <message>
        <source>A short hum triggers switch jack #1 (the long output is off).</source>
        <translation>Ein kurzer Summton löst Schalterbuchse 1 aus (die Ausgabe für lange Summtöne ist ausgeschaltet).</translation>
    </message>
    <message>
        <source>A long hum triggers switch jack #2 (the short output is off).</source>
        <translation>Ein langer Summton löst Schalterbuchse 2 aus (die Ausgabe für kurze Summtöne ist ausgeschaltet).</translation>
    </message>
    <message>
        <source>The short and the long hum send the same key, so the computer cannot tell them apart.</source>
        <extracomment>A warning under the key choosers (not a refusal: Next stays).</extracomment>
        <translation>Der kurze und der lange Summton senden dieselbe Taste. Der Computer kann die beiden deshalb nicht unterscheiden.</translation>
    </message>
    <message>
        <source>~1 to ~4 type two keys: a tilde (~), then the digit.</source>
        <extracomment>Under the key choosers: the keys &quot;~1&quot; to &quot;~4&quot; in the choosers type a tilde and then a digit.</extracomment>
        <translation>~1 bis ~4 drücken zwei Tasten nacheinander: zuerst die Tilde (~), dann die Ziffer.</translation>
    </message>
    <message>
        <source>tilde, then %1</source>
        <extracomment>How a screen reader says the key &quot;~1&quot; in the key chooser: %1 is the digit, &quot;tilde, then 1&quot;.</extracomment>
        <translation>Tilde, dann %1</translation>
    </message>
</context>
<context>
    <name>PageList</name>
    <message>
        <source>Wizard steps</source>
        <translation>Schritte des Assistenten</translation>
    </message>
    <message>
        <source>current page</source>
        <translation>aktuelle Seite</translation>
    </message>
    <message>
        <source>Connected device: %1</source>
        <extracomment>%1 is the device&apos;s version text, then on a new line the dongle&apos;s node.</extracomment>
        <translation>Verbundenes Gerät: %1</translation>
    </message>
    <message>
        <source>Switch Access…</source>
        <extracomment>The button below the page list that opens the panel of switch access (scanning).</extracomment>
        <translation>Schalterzugang …</translation>
    </message>
</context>
<context>
    <name>ProblemTexts</name>
    <message>
        <source>Missing output path</source>
        <extracomment>The settings file has no value for it.</extracomment>
        <translation>In der Datei fehlt die Ausgabe.</translation>
    </message>
    <message>
        <source>Invalid output path</source>
        <extracomment>The settings file has a value for it that names none.</extracomment>
        <translation>Die Ausgabe in der Datei ist ungültig.</translation>
    </message>
    <message>
        <source>Missing output mode</source>
        <translation>In der Datei fehlt der Modus.</translation>
    </message>
    <message>
        <source>Invalid output mode</source>
        <translation>Der Modus in der Datei ist ungültig.</translation>
    </message>
    <message>
        <source>Missing long enabled</source>
        <extracomment>Whether the long-hum output is on.</extracomment>
        <translation>In der Datei fehlt, ob die Ausgabe für lange Summtöne eingeschaltet ist.</translation>
    </message>
    <message>
        <source>Invalid long enabled</source>
        <extracomment>Whether the long-hum output is on.</extracomment>
        <translation>Die Angabe in der Datei, ob die Ausgabe für lange Summtöne eingeschaltet ist, ist ungültig.</translation>
    </message>
    <message>
        <source>Missing short enabled</source>
        <extracomment>Whether the short-hum output is on.</extracomment>
        <translation>In der Datei fehlt, ob die Ausgabe für kurze Summtöne eingeschaltet ist.</translation>
    </message>
    <message>
        <source>Invalid short enabled</source>
        <extracomment>Whether the short-hum output is on.</extracomment>
        <translation>Die Angabe in der Datei, ob die Ausgabe für kurze Summtöne eingeschaltet ist, ist ungültig.</translation>
    </message>
    <message>
        <source>Missing long output key</source>
        <translation>In der Datei fehlt die Taste für lange Summtöne.</translation>
    </message>
    <message>
        <source>Invalid long output key</source>
        <translation>Die Taste für lange Summtöne in der Datei ist ungültig.</translation>
    </message>
    <message>
        <source>Missing short output key</source>
        <translation>In der Datei fehlt die Taste für kurze Summtöne.</translation>
    </message>
    <message>
        <source>Invalid short output key</source>
        <translation>Die Taste für kurze Summtöne in der Datei ist ungültig.</translation>
    </message>
    <message>
        <source>Missing direct output key</source>
        <translation>In der Datei fehlt die Taste für die direkte Ausgabe.</translation>
    </message>
    <message>
        <source>Invalid direct output key</source>
        <translation>Die Taste für die direkte Ausgabe in der Datei ist ungültig.</translation>
    </message>
    <message>
        <source>Missing sensitivity</source>
        <extracomment>The clarity threshold.</extracomment>
        <translation>In der Datei fehlt die Klarheitsschwelle.</translation>
    </message>
    <message>
        <source>Invalid sensitivity</source>
        <extracomment>The clarity threshold.</extracomment>
        <translation>Die Klarheitsschwelle in der Datei ist ungültig.</translation>
    </message>
    <message>
        <source>Missing cutoff</source>
        <extracomment>The cutoff between short and long hums.</extracomment>
        <translation>In der Datei fehlt die Grenze zwischen kurz und lang.</translation>
    </message>
    <message>
        <source>Invalid cutoff</source>
        <extracomment>The cutoff between short and long hums.</extracomment>
        <translation>Die Grenze zwischen kurz und lang in der Datei ist ungültig.</translation>
    </message>
    <message>
        <source>%1 is in use by another program. If it is the dongle, close that program and try again.</source>
        <extracomment>%1 is a device node such as /dev/ttyACM0.</extracomment>
        <translation>%1 ist von einem anderen Programm belegt. Wenn das der Dongle ist, schließen Sie dieses Programm und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>%1 may be the Quorvellane Dongle, but you may not open it.</source>
        <extracomment>%1 is a device node such as /dev/ttyACM0, found but not opened (so not asked whether it is the dongle).</extracomment>
        <translation>%1 ist vielleicht der Dongle des Quorvellane, aber Sie haben kein Zugriffsrecht, um ihn zu öffnen.</translation>
    </message>
    <message>
        <source>Press &quot;Fix access…&quot; to let the person at this computer open it (it asks for the administrator&apos;s password), or add your user to the group that owns it (usually dialout) and log in again.</source>
        <extracomment>After the lines that name the nodes this user may not open. &quot;Fix access…&quot; is the connect page&apos;s button; &quot;dialout&quot; is the name of a system group.</extracomment>
        <translation>Drücken Sie „Zugriff einrichten…“, damit die Person an diesem Computer ihn öffnen darf (dabei wird nach dem Passwort des Administrators gefragt), oder fügen Sie Ihren Benutzer der Gruppe hinzu, der die Gerätedatei gehört (meist dialout), und melden Sie sich danach ab und wieder an.</translation>
    </message>
    <message>
        <source>%1 does not exist. Check the name given with --port.</source>
        <extracomment>%1 is the node named on the command line; --port is the command-line option (not translated).</extracomment>
        <translation>%1 existiert nicht. Prüfen Sie den mit --port angegebenen Namen.</translation>
    </message>
    <message>
        <source>%1 is a link that leads to nothing that exists. Check the name given with --port.</source>
        <extracomment>%1 is the symbolic link named on the command line; --port is the command-line option (not translated).</extracomment>
        <translation>%1 ist ein Verweis, der auf nichts Vorhandenes zeigt. Prüfen Sie den mit --port angegebenen Namen.</translation>
    </message>
    <message>
        <source>%1 is a link that leads round in a loop and never to a node. Check the name given with --port.</source>
        <extracomment>%1 is the symbolic link named on the command line; --port is the command-line option (not translated).</extracomment>
        <translation>%1 ist ein Verweis, der im Kreis führt und nie zu einer Gerätedatei. Prüfen Sie den mit --port angegebenen Namen.</translation>
    </message>
    <message>
        <source>There is no folder %1. Check the name given with --dev-dir.</source>
        <extracomment>%1 is the folder named on the command line; --dev-dir is the command-line option (not translated).</extracomment>
        <translation>Es gibt keinen Ordner %1. Prüfen Sie den mit --dev-dir angegebenen Namen.</translation>
    </message>
    <message>
        <source>%1 was asked for its version but stayed silent.</source>
        <extracomment>%1 is a device node such as /dev/ttyACM0, which was opened and asked for its version.</extracomment>
        <translation>%1 wurde nach seiner Version gefragt, blieb aber stumm.</translation>
    </message>
    <message>
        <source>Could not detect Quorvellane Dongle.
Please ensure that it is plugged into a USB port.</source>
        <translation>Der Dongle des Quorvellane wurde nicht gefunden.
Bitte prüfen Sie, ob er in einem USB-Anschluss steckt.</translation>
    </message>
    <message>
        <source>Could not detect Quorvellane Dongle.
Please ensure that it is plugged into a USB port.

%1</source>
        <extracomment>%1 is one line per node that could not be opened, each a sentence of its own.</extracomment>
        <translation>Der Dongle des Quorvellane wurde nicht gefunden.
Bitte prüfen Sie, ob er in einem USB-Anschluss steckt.

%1</translation>
    </message>
    <message>
        <source>Several dongles were found:
%1
Name the one to use with --port, for example --port %2.</source>
        <extracomment>%1 is the list of dongles&apos; nodes, one a line; %2 the first of them. --port is the command-line option (not translated).</extracomment>
        <translation>Es wurden mehrere Dongles gefunden:
%1
Geben Sie den gewünschten mit --port an, zum Beispiel --port %2.</translation>
    </message>
    <message>
        <source>Already connected to the Quorvellane Device.</source>
        <translation>Das Quorvellane ist bereits verbunden.</translation>
    </message>
    <message>
        <source>%1 is not a serial device. Name the dongle&apos;s node instead, for example %2.</source>
        <extracomment>%1 is the name given on the command line, %2 an example node such as /dev/ttyACM0.</extracomment>
        <translation>%1 ist kein serielles Gerät. Geben Sie stattdessen die Gerätedatei des Dongles an, zum Beispiel %2.</translation>
    </message>
    <message>
        <source>Multiple dongles found. To ensure that you program the correct device, please remove any extra USB dongles.</source>
        <translation>Es wurden mehrere Dongles gefunden. Damit Sie sicher das richtige Gerät programmieren, ziehen Sie bitte alle weiteren USB-Dongles ab.</translation>
    </message>
    <message>
        <source>Error connecting to the serial port. It might already be in use.</source>
        <translation>Die Verbindung über die serielle Schnittstelle ist fehlgeschlagen. Möglicherweise ist sie bereits von einem anderen Programm belegt.</translation>
    </message>
    <message>
        <source>The device sent an unrecognized response.

(Error code: %1)</source>
        <extracomment>%1 is an error code such as CC/NR.</extracomment>
        <translation>Das Gerät hat eine Antwort gesendet, die nicht erkannt wurde.

(Fehlercode: %1)</translation>
    </message>
    <message>
        <source>Please ensure that your Quorvellane is turned on and in configuration mode.</source>
        <translation>Bitte prüfen Sie, ob Ihr Quorvellane eingeschaltet ist und sich im Konfigurationsmodus befindet.</translation>
    </message>
    <message>
        <source>%1 must be a decimal number of seconds from %2 to %3 (the file has &quot;%4&quot;).</source>
        <extracomment>Loading a settings file. %1 is the attribute name in the file (Cutoff, stays as written), %2 and %3 the limits in seconds as the file writes them (with a decimal point), %4 the file&apos;s text.</extracomment>
        <translation>%1 muss eine Zahl mit Dezimalpunkt von %2 bis %3 Sekunden sein (in der Datei steht „%4“).</translation>
    </message>
    <message>
        <source>%1 must be a decimal number from %2 to %3 (the file has &quot;%4&quot;).</source>
        <extracomment>Loading a settings file. %1 is the attribute name in the file (Sensitivity, stays as written), %2 and %3 the limits as the file writes them (with a decimal point), %4 the file&apos;s text.</extracomment>
        <translation>%1 muss eine Zahl mit Dezimalpunkt von %2 bis %3 sein (in der Datei steht „%4“).</translation>
    </message>
    <message>
        <source>Invalid message received from server.

(Error code: %1)</source>
        <extracomment>Reading the settings. &quot;Server&quot; is the device. %1 is an error code such as QC/TC.</extracomment>
        <translation>Vom Gerät kam eine ungültige Nachricht.

(Fehlercode: %1)</translation>
    </message>
    <message>
        <source>Response timeout (Error code: %1)</source>
        <extracomment>Reading the settings: the device did not answer in time. %1 is an error code such as QCHD/TO.</extracomment>
        <translation>Das Gerät hat nicht rechtzeitig geantwortet (Fehlercode: %1)</translation>
    </message>
    <message>
        <source>Invalid response from dongle (Error code: %1)</source>
        <extracomment>Reading the settings. %1 is an error code such as QCHD/IV.</extracomment>
        <translation>Ungültige Antwort vom Dongle (Fehlercode: %1)</translation>
    </message>
    <message>
        <source>The Quorvellane is not connected, or the connection has been lost.

Please ensure your device is connected and run this program again.</source>
        <translation>Das Quorvellane ist nicht verbunden, oder die Verbindung wurde unterbrochen.

Bitte prüfen Sie, ob Ihr Gerät verbunden ist, und starten Sie dieses Programm dann erneut.</translation>
    </message>
    <message>
        <source>Disconnection during writing process. Your changes were not saved.

Error code: %1</source>
        <extracomment>Programming the device. %1 is an error code such as HD/TC.</extracomment>
        <translation>Die Verbindung ist abgebrochen, während die Einstellungen auf das Gerät geschrieben wurden. Ihre Änderungen wurden nicht gespeichert.

Fehlercode: %1</translation>
    </message>
    <message>
        <source>Failed to write instruction to device.

Error code: %1</source>
        <extracomment>Programming the device. %1 is an error code such as HD/SC.</extracomment>
        <translation>Ein Befehl konnte nicht an das Gerät übertragen werden.

Fehlercode: %1</translation>
    </message>
    <message>
        <source>Could not load contents of XML file</source>
        <translation>Der Inhalt der XML-Datei konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Could not parse XML file. Possibly invalid syntax.</source>
        <translation>Die XML-Datei konnte nicht gelesen werden. Wahrscheinlich ist sie nicht richtig aufgebaut.</translation>
    </message>
    <message>
        <source>The device did not start sending clarity readings.</source>
        <extracomment>Calibration: &quot;Show Clarity&quot; was pressed, and the device refused or did not answer.</extracomment>
        <translation>Das Gerät hat nicht begonnen, Klarheitswerte zu senden.</translation>
    </message>
    <message>
        <source>The device did not answer the hum duration query.</source>
        <extracomment>Calibration: &quot;Show Duration&quot; was pressed, and the device refused or did not answer.</extracomment>
        <translation>Das Gerät hat die Abfrage der Summdauer nicht beantwortet.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a key name. Key names: %3.</source>
        <extracomment>Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is the file&apos;s text, %3 the list of key names as the file writes them (not translated).</extracomment>
        <translation>%1 „%2“ ist kein Tastenname. Tastennamen: %3.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a number.</source>
        <extracomment>Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is the file&apos;s text.</extracomment>
        <translation>%1 „%2“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; — write the number with a point and without a comma.</source>
        <extracomment>Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is the file&apos;s text, a number with a point that goes on with a comma.</extracomment>
        <translation>%1 „%2“ – schreiben Sie die Zahl mit Punkt und ohne Komma.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; — write the number with a point: %3</source>
        <extracomment>Loading a settings file. %1 says which attribute is invalid (a sentence of its own), %2 is the file&apos;s text with a decimal comma, %3 the same number with a decimal point, as the file needs it.</extracomment>
        <translation>%1 „%2“ – schreiben Sie die Zahl mit Punkt: %3</translation>
    </message>
    <message>
        <source>No such folder</source>
        <translation>Ordner nicht gefunden</translation>
    </message>
    <message>
        <source>No such file</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Is a folder</source>
        <translation>Das ist ein Ordner</translation>
    </message>
    <message>
        <source>A part of the name is not a folder</source>
        <translation>Ein Teil des Namens ist kein Ordner</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Kein Platz mehr auf dem Gerät</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Speicherkontingent überschritten</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Das Dateisystem ist schreibgeschützt</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Zu viele Ebenen symbolischer Links</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Dateiname zu lang</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Speicher</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Ungültiges Argument</translation>
    </message>
    <message>
        <source>System error %1</source>
        <extracomment>%1 is the system&apos;s error number.</extracomment>
        <translation>Systemfehler %1</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <extracomment>A device node, a FIFO or a socket was chosen as the settings file.</extracomment>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>Larger than 1 MiB, too large for a settings file</source>
        <translation>Größer als 1 MiB, zu groß für eine Einstellungsdatei</translation>
    </message>
    <message>
        <source>A settings file has no document type declaration</source>
        <translation>Eine Einstellungsdatei hat keine Dokumenttyp-Deklaration</translation>
    </message>
    <message>
        <source>Not valid UTF-8 text</source>
        <translation>Kein gültiger UTF-8-Text</translation>
    </message>
    <message>
        <source>It is reached through a symbolic link that another user put into a shared folder, and such a link is not followed</source>
        <translation>Sie wird über einen symbolischen Link erreicht, den ein anderer Benutzer in einen gemeinsamen Ordner gelegt hat, und einem solchen Link wird nicht gefolgt</translation>
    </message>
    <message>
        <source>%1, line %2, column %3: %4</source>
        <extracomment>Where the XML parser stopped in the settings file: %1 is the file&apos;s name, %2 the line, %3 the column, %4 what the parser said.</extracomment>
        <translation>%1, Zeile %2, Spalte %3: %4</translation>
    </message>
    <message>
        <source>%1, line %2, column %3: A settings file has no document type declaration.</source>
        <extracomment>%1 is the settings file&apos;s name, %2 the line, %3 the column.</extracomment>
        <translation>%1, Zeile %2, Spalte %3: Eine Einstellungsdatei hat keine Dokumenttyp-Deklaration.</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <extracomment>%1 is the settings file&apos;s name, %2 why it could not be read (such as &quot;No such file&quot;).</extracomment>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>Could not write the settings file &quot;%1&quot;: %2.</source>
        <extracomment>%1 is the settings file&apos;s name, %2 why it could not be written (such as &quot;No space left on device&quot;).</extracomment>
        <translation>Die Einstellungsdatei „%1“ konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The settings the device holds could not be backed up to &quot;%1&quot;: %2.</source>
        <extracomment>Before programming, the settings the device holds are backed up to a file. %1 is the folder or file of the backup, %2 why it could not be written (such as &quot;No space left on device&quot;).</extracomment>
        <translation>Die Einstellungen, die das Gerät gespeichert hat, konnten nicht in „%1“ gesichert werden: %2.</translation>
    </message>
    <message>
        <source>Interrupted; the device was not programmed.</source>
        <extracomment>A termination signal (such as Ctrl-C) came before the first programming command was sent.</extracomment>
        <translation>Unterbrochen; das Gerät wurde nicht programmiert.</translation>
    </message>
    <message>
        <source>The device did not keep the new settings: it reads back another radio protocol.</source>
        <translation>Das Gerät hat die neuen Einstellungen nicht behalten: Es meldet ein anderes Funkprotokoll zurück.</translation>
    </message>
    <message>
        <source>The device did not keep the new settings: it reads back another output path.</source>
        <translation>Das Gerät hat die neuen Einstellungen nicht behalten: Es meldet einen anderen Ausgang zurück.</translation>
    </message>
    <message>
        <source>The device did not keep the new settings: it reads back other hum detection settings.</source>
        <translation>Das Gerät hat die neuen Einstellungen nicht behalten: Es meldet andere Einstellungen für das Erkennen der Summtöne zurück.</translation>
    </message>
    <message>
        <source>The device did not keep the new settings: it reads back cutoff %1, not %2.</source>
        <extracomment>%1 the cutoff between short and long hums that the device holds, %2 the one sent, e.g. &quot;1.50s&quot;.</extracomment>
        <translation>Das Gerät hat die neuen Einstellungen nicht behalten: Es meldet die Kurz-/Lang-Grenze %1 statt %2 zurück.</translation>
    </message>
    <message>
        <source>The device did not keep the new settings: it reads back threshold %1, not %2.</source>
        <extracomment>%1 the clarity threshold that the device holds, %2 the one sent, as the pages show them.</extracomment>
        <translation>Das Gerät hat die neuen Einstellungen nicht behalten: Es meldet die Klarheitsschwelle %1 statt %2 zurück.</translation>
    </message>
    <message>
        <source>The device did not keep the new settings: it reads back other output keys.</source>
        <translation>Das Gerät hat die neuen Einstellungen nicht behalten: Es meldet andere Ausgabetasten zurück.</translation>
    </message>
    <message>
        <source>The dongle answered with its version, then gave no answer to the status query.</source>
        <translation>Der Dongle hat seine Version gemeldet und danach auf die Statusabfrage nicht mehr geantwortet.</translation>
    </message>
    <message>
        <source>The device gave no answer within the time-out; an answer that comes later is not taken.</source>
        <translation>Das Gerät hat nicht innerhalb der Wartezeit geantwortet; eine spätere Antwort wird nicht angenommen.</translation>
    </message>
    <message>
        <source>The device took every setting but did not answer the command to store them: it may not keep them once it is switched off.</source>
        <translation>Das Gerät hat jede Einstellung angenommen, aber nicht auf den Befehl zum Speichern geantwortet: Möglicherweise behält es sie nicht, wenn es ausgeschaltet wird.</translation>
    </message>
    <message>
        <source>The device did not answer when the settings were read back after storing them.</source>
        <translation>Das Gerät hat nicht geantwortet, als die Einstellungen nach dem Speichern zurückgelesen wurden.</translation>
    </message>
    <message>
        <source>The device gave no usable answer when the settings were read back after storing them.</source>
        <translation>Das Gerät hat keine brauchbare Antwort gegeben, als die Einstellungen nach dem Speichern zurückgelesen wurden.</translation>
    </message>
    <message>
        <source>Failed to write instruction to device.

Error code: %1

%2</source>
        <extracomment>Programming the device: a setting read back after storing differs. %1 is an error code such as HT/RB, %2 the sentence that says which setting the device did not keep.</extracomment>
        <translation>Ein Befehl konnte nicht an das Gerät übertragen werden.

Fehlercode: %1

%2</translation>
    </message>
</context>
<context>
    <name>ProgressBar</name>
    <message>
        <source>%1 %</source>
        <extracomment>A bar&apos;s value as a percentage of its range, %1 the whole number (e.g. &quot;35&quot;).</extracomment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>step %1 of %2</source>
        <extracomment>The value of a bar that counts steps, for a screen reader: %1 the step done, %2 the steps.</extracomment>
        <translation>Schritt %1 von %2</translation>
    </message>
</context>
<context>
    <name>ProgressBarAccessible</name>
    <message>
        <source>%1 %2</source>
        <extracomment>How a screen reader names a bar of a live reading: %1 the bar&apos;s name (e.g. &quot;Clarity reading&quot;), %2 its value (e.g. &quot;3.50&quot;).</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>RestoreButton</name>
    <message>
        <source>Lists the settings this device held before each programming run, to program one of them again.</source>
        <extracomment>The description of &quot;Restore earlier settings…&quot;.</extracomment>
        <translation>Listet die Einstellungen auf, die dieses Gerät vor jedem Programmieren hatte, um eine davon wieder zu programmieren.</translation>
    </message>
</context>
<context>
    <name>RestoreFlow</name>
    <message>
        <source>Restore earlier settings…</source>
        <extracomment>A button on the connect and the summary page: opens the list of the device&apos;s backups.</extracomment>
        <translation>Frühere Einstellungen wiederherstellen…</translation>
    </message>
    <message>
        <source>Restore the settings of a backup</source>
        <extracomment>Above the backups offered to a switch user.</extracomment>
        <translation>Die Einstellungen einer Sicherung wiederherstellen</translation>
    </message>
    <message>
        <source>This backup could not be read.</source>
        <extracomment>The backup picked could not be read: nothing is programmed.</extracomment>
        <translation>Diese Sicherung konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>(values brought into range)</source>
        <extracomment>A short note on a backup offered to a switch user: the read brought values into range.</extracomment>
        <translation>(Werte in den Bereich gebracht)</translation>
    </message>
</context>
<context>
    <name>RestoreListDialog</name>
    <message>
        <source>The settings this device held before each programming run, newest first, with what differs from the settings shown now:</source>
        <extracomment>Above the list of backups.</extracomment>
        <translation>Die Einstellungen, die dieses Gerät vor jedem Programmieren hatte, die neuesten zuerst, mit dem, was sich von den jetzt angezeigten Einstellungen unterscheidet:</translation>
    </message>
    <message>
        <source>Backups</source>
        <extracomment>The accessible name of the list of backups.</extracomment>
        <translation>Sicherungen</translation>
    </message>
    <message>
        <source>Restore</source>
        <extracomment>The button that programs the device with the backup picked in the list.</extracomment>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Restore Earlier Settings</source>
        <extracomment>The title of the list of backups (the button that opens it reads &quot;Restore earlier settings…&quot;).</extracomment>
        <translation>Frühere Einstellungen wiederherstellen</translation>
    </message>
    <message>
        <source>There are no backups of this device yet. One is made before each programming run.</source>
        <extracomment>In place of the list of backups when there is none.</extracomment>
        <translation>Von diesem Gerät gibt es noch keine Sicherungen. Vor jedem Programmieren wird eine angelegt.</translation>
    </message>
</context>
<context>
    <name>SaveFlow</name>
    <message>
        <source>Close Program?</source>
        <translation>Programm schließen?</translation>
    </message>
    <message>
        <source>No changes have been written to the device;
any updates will be lost.

Are you sure you want to quit?</source>
        <translation>Es wurden noch keine Änderungen auf das Gerät geschrieben;
alle Änderungen gehen verloren.

Möchten Sie das Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>Save Settings?</source>
        <translation>Einstellungen speichern?</translation>
    </message>
    <message>
        <source>Would you like to program your device with these settings?</source>
        <translation>Möchten Sie Ihr Gerät mit diesen Einstellungen programmieren?</translation>
    </message>
    <message>
        <source>Congratulations! Your Quorvellane has been successfully programmed.

Your configuration can be saved to disk to save time next time.

Would you like to save these settings to a file?</source>
        <translation>Herzlichen Glückwunsch! Ihr Quorvellane wurde erfolgreich programmiert.

Sie können Ihre Einstellungen auf dem Computer speichern und sparen so beim nächsten Mal Zeit.

Möchten Sie diese Einstellungen in einer Datei speichern?</translation>
    </message>
    <message>
        <source>(Unknwon Error)</source>
        <translation>(Unbekannter Fehler)</translation>
    </message>
    <message>
        <source>There was an error writing your configuration to the device.

Your configuration can be saved to disk in order to try again.

Would you like to save these settings to a file?</source>
        <translation>Beim Schreiben Ihrer Einstellungen auf das Gerät ist ein Fehler aufgetreten.

Sie können Ihre Einstellungen auf dem Computer speichern, um es später erneut zu versuchen.

Möchten Sie diese Einstellungen in einer Datei speichern?</translation>
    </message>
    <message>
        <source>%1

Check that the Quorvellane is switched on, in configuration mode and close to its dongle, then press Save again.</source>
        <extracomment>%1 is why programming the device failed. &quot;Save&quot; is the button that programs the device.</extracomment>
        <translation>%1

Prüfen Sie, ob das Quorvellane eingeschaltet ist, im Konfigurationsmodus ist und nahe bei seinem Dongle liegt. Drücken Sie dann noch einmal „Speichern“.</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Write Configuration File?</source>
        <translation>Einstellungsdatei schreiben?</translation>
    </message>
    <message>
        <source>Settings saved to %1.</source>
        <extracomment>%1 is the settings file&apos;s path.</extracomment>
        <translation>Die Einstellungen wurden in %1 gespeichert.</translation>
    </message>
    <message>
        <source>The settings could not be written to the file
%1

Please choose another location.</source>
        <extracomment>%1 is the path of the settings file, on a line of its own.</extracomment>
        <translation>Die Einstellungen konnten nicht in die Datei
%1
geschrieben werden.

Bitte wählen Sie einen anderen Speicherort.</translation>
    </message>
    <message>
        <source>The settings could not be written to the file
%1

%2.

Please choose another location.</source>
        <extracomment>%1 is the path of the settings file, on a line of its own; %2 why it could not be written, such as &quot;No space left on device&quot;.</extracomment>
        <translation>Die Einstellungen konnten nicht in die Datei
%1
geschrieben werden.

%2.

Bitte wählen Sie einen anderen Speicherort.</translation>
    </message>
    <message>
        <source>Could Not Write File</source>
        <translation>Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Are you sure you want to quit?</source>
        <extracomment>The text of &quot;Close Program?&quot; where nothing would be lost (the device holds the settings shown).</extracomment>
        <translation>Möchten Sie das Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>Save in Documents</source>
        <extracomment>An answer to &quot;Write Configuration File?&quot; with switch access on.</extracomment>
        <translation>In „Dokumente“ speichern</translation>
    </message>
    <message>
        <source>Choose a place…</source>
        <extracomment>An answer to &quot;Write Configuration File?&quot;: the file dialog, which a helper works.</extracomment>
        <translation>Ort wählen …</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>No settings file could be made in
%1

%2.</source>
        <extracomment>%1 is the Documents folder, on a line of its own; %2 why no file could be made there.</extracomment>
        <translation>In
%1
konnte keine Einstellungsdatei angelegt werden.

%2.</translation>
    </message>
    <message>
        <source>%1

Nothing was programmed: the settings the device holds now could not be backed up first. A helper must free some space or fix the folder
%2
before the device can be programmed.</source>
        <extracomment>%1 is why the backup failed; %2 the backups&apos; folder, on a line of its own. With switch access on, programming without a backup is not offered.</extracomment>
        <translation>%1

Es wurde nichts programmiert: Die Einstellungen, die das Gerät jetzt hat, konnten nicht zuerst gesichert werden. Eine Hilfsperson muss Platz schaffen oder den Ordner
%2
in Ordnung bringen, bevor das Gerät programmiert werden kann.</translation>
    </message>
    <message>
        <source>%1

Nothing was programmed: the settings the device holds now could not be backed up first. Free some space or fix the folder
%2
then press Save again, or choose Program Without a Backup.</source>
        <extracomment>%1 is why the backup failed; %2 the backups&apos; folder, on a line of its own. &quot;Program Without a Backup&quot; is the button beside OK.</extracomment>
        <translation>%1

Es wurde nichts programmiert: Die Einstellungen, die das Gerät jetzt hat, konnten nicht zuerst gesichert werden. Schaffen Sie Platz oder bringen Sie den Ordner
%2
in Ordnung und drücken Sie dann noch einmal „Speichern“, oder wählen Sie „Ohne Sicherung programmieren“.</translation>
    </message>
    <message>
        <source>Program Without a Backup</source>
        <extracomment>Beside OK after a failed backup: programs the device without backing it up first.</extracomment>
        <translation>Ohne Sicherung programmieren</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ScanChoices</name>
    <message>
        <source>%1 to %2</source>
        <extracomment>A group of entries of a list scanned by a switch: %1 is its first entry, %2 its last.</extracomment>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>The last choice of a list scanned by a switch: closes the list without choosing.</extracomment>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ScanPreferences</name>
    <message>
        <source>Space</source>
        <extracomment>A key a switch interface can send: the space bar.</extracomment>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>Enter</source>
        <extracomment>A key a switch interface can send: Enter (Return).</extracomment>
        <translation>Eingabetaste</translation>
    </message>
    <message>
        <source>Tab</source>
        <extracomment>A key a switch interface can send: Tab.</extracomment>
        <translation>Tab</translation>
    </message>
    <message>
        <source>Backspace</source>
        <extracomment>A key a switch interface can send: Backspace.</extracomment>
        <translation>Rücktaste</translation>
    </message>
</context>
<context>
    <name>ScanSettingsPanel</name>
    <message>
        <source>Hum access: my hums are the switches</source>
        <extracomment>A check box of the switch access panel: the hums the Quorvellane hears are the switches (hum access), instead of the keys of a switch interface.</extracomment>
        <translation>Summsteuerung: Meine Summtöne sind die Schalter</translation>
    </message>
    <message>
        <source>Hum level</source>
        <extracomment>The clarity (0-10) above which hum access counts a hum; a helper can set it by hand.</extracomment>
        <translation>Summschwelle</translation>
    </message>
    <message>
        <source>The hum level is not known yet: hums press nothing until it is learned or set here.</source>
        <extracomment>Below the hum level while it is not known yet (neither learned nor set by a helper).</extracomment>
        <translation>Die Summschwelle ist noch nicht bekannt: Summtöne lösen nichts aus, bis sie gelernt oder hier eingestellt ist.</translation>
    </message>
    <message>
        <source>Switch Access</source>
        <extracomment>The title of the panel where scanning for one or two switches is set up.</extracomment>
        <translation>Schalterzugang</translation>
    </message>
    <message>
        <source>Close</source>
        <extracomment>The button that closes the switch access panel (the changes are already made).</extracomment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>A change made with the switch is kept once the switch is pressed within 15 seconds; otherwise the earlier settings come back by themselves. Esc on a keyboard leaves scanning until the wizard starts again.</source>
        <extracomment>Below the switch access settings: why a change made with the switch can come undone.</extracomment>
        <translation>Eine mit dem Schalter gemachte Änderung bleibt, sobald der Schalter innerhalb von 15 Sekunden gedrückt wird; sonst kehren die vorherigen Einstellungen von selbst zurück. Esc auf einer Tastatur beendet das Abtasten bis zum nächsten Start des Assistenten.</translation>
    </message>
    <message>
        <source>Scanning method</source>
        <extracomment>The heading above the three scanning methods (off, one switch, two switches), also the accessible name of their group.</extracomment>
        <translation>Abtastmethode</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>A scanning method: no scanning, the wizard is used with keyboard and mouse.</extracomment>
        <translation>Aus</translation>
    </message>
    <message>
        <source>One switch: the highlight moves by itself</source>
        <extracomment>A scanning method: one switch; the highlight steps on by itself and a press selects.</extracomment>
        <translation>Ein Schalter: Die Markierung wandert von selbst</translation>
    </message>
    <message>
        <source>Two switches: switch 1 moves, switch 2 selects</source>
        <extracomment>A scanning method: two switches; switch 1 steps the highlight on, switch 2 selects.</extracomment>
        <translation>Zwei Schalter: Schalter 1 bewegt, Schalter 2 wählt aus</translation>
    </message>
    <message>
        <source>Scan interval</source>
        <extracomment>How long the highlight stays on each item before it moves on.</extracomment>
        <translation>Abtastintervall</translation>
    </message>
    <message>
        <source> %</source>
        <extracomment>The suffix of the extra time, in percent of the scan interval: &quot; %&quot; (with its space).</extracomment>
        <translation> %</translation>
    </message>
    <message>
        <source>Extra time on the first item</source>
        <extracomment>The extra time the first item of a page stays highlighted, in percent of the interval.</extracomment>
        <translation>Zusätzliche Zeit beim ersten Element</translation>
    </message>
    <message>
        <source>Rounds before pausing</source>
        <extracomment>How many times the highlight goes over all items without a press before scanning pauses.</extracomment>
        <translation>Runden bis zur Pause</translation>
    </message>
    <message>
        <source>Acceptance time</source>
        <extracomment>How long a switch must be held down for the press to count.</extracomment>
        <translation>Annahmezeit</translation>
    </message>
    <message>
        <source>Ignore repeats</source>
        <extracomment>Presses within this time after a selection are ignored (a tremor, a bounce).</extracomment>
        <translation>Wiederholungen ignorieren</translation>
    </message>
    <message>
        <source>Switch 1 key</source>
        <extracomment>Which key of the keyboard the first switch sends (a switch interface sends a key).</extracomment>
        <translation>Taste für Schalter 1</translation>
    </message>
    <message>
        <source>Switch 2 key</source>
        <extracomment>Which key of the keyboard the second switch sends.</extracomment>
        <translation>Taste für Schalter 2</translation>
    </message>
    <message>
        <source> s</source>
        <extracomment>The suffix of a time in seconds in the switch access panel: &quot; s&quot; (with its space).</extracomment>
        <translation> s</translation>
    </message>
</context>
<context>
    <name>SettingsSheet</name>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Short output</source>
        <translation>Kurze Ausgabe</translation>
    </message>
    <message>
        <source>Long output</source>
        <translation>Lange Ausgabe</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Key in direct mode</source>
        <translation>Taste im Direktmodus</translation>
    </message>
    <message>
        <source>Key of a short hum</source>
        <translation>Taste für kurzes Summen</translation>
    </message>
    <message>
        <source>Key of a long hum</source>
        <translation>Taste für langes Summen</translation>
    </message>
    <message>
        <source>Clarity threshold</source>
        <translation>Klarheitsschwelle</translation>
    </message>
    <message>
        <source>Long/short cutoff</source>
        <translation>Kurz-/Lang-Grenze</translation>
    </message>
    <message>
        <source>%1 differs from the device&apos;s default</source>
        <translation>%1 weicht von der Grundeinstellung des Geräts ab</translation>
    </message>
    <message>
        <source>Quorvellane settings</source>
        <translation>Quorvellane-Einstellungen</translation>
    </message>
    <message>
        <source>not known</source>
        <translation>nicht bekannt</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Gerät: %1</translation>
    </message>
    <message>
        <source>USB serial number: %1</source>
        <translation>USB-Seriennummer: %1</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>Datum: %1</translation>
    </message>
    <message>
        <source>Notes:</source>
        <translation>Notizen:</translation>
    </message>
    <message>
        <source>Long/short mode</source>
        <translation>Lang-/Kurz-Modus</translation>
    </message>
    <message>
        <source>Direct mode</source>
        <translation>Direktmodus</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>USB keyboard</source>
        <translation>USB-Tastatur</translation>
    </message>
    <message>
        <source>Bluetooth keyboard</source>
        <translation>Bluetooth-Tastatur</translation>
    </message>
    <message>
        <source>Switch jacks</source>
        <translation>Schalterbuchsen</translation>
    </message>
    <message>
        <source>%1 of 10 (%2 in the settings file)</source>
        <translation>%1 von 10 (%2 in der Einstellungsdatei)</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>SheetButtons</name>
    <message>
        <source>Save as PDF…</source>
        <translation>Als PDF speichern…</translation>
    </message>
    <message>
        <source>Writes a page with every setting, to print or keep</source>
        <translation>Schreibt eine Seite mit allen Einstellungen, zum Drucken oder Aufbewahren</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Drucken…</translation>
    </message>
    <message>
        <source>Prints a page with every setting</source>
        <translation>Druckt eine Seite mit allen Einstellungen</translation>
    </message>
    <message>
        <source>Settings sheet saved to %1.</source>
        <translation>Das Einstellungsblatt wurde in %1 gespeichert.</translation>
    </message>
    <message>
        <source>Could Not Write PDF</source>
        <translation>PDF konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The settings sheet could not be written to the file
%1

%2.

Please choose another location.</source>
        <translation>Das Einstellungsblatt konnte nicht in die Datei
%1
geschrieben werden.

%2.

Bitte wählen Sie einen anderen Ort.</translation>
    </message>
    <message>
        <source>No settings sheet could be made in
%1

%2.</source>
        <translation>In
%1
konnte kein Einstellungsblatt angelegt werden.

%2.</translation>
    </message>
    <message>
        <source>The settings sheet was sent to the printer.</source>
        <translation>Das Einstellungsblatt wurde an den Drucker geschickt.</translation>
    </message>
    <message>
        <source>Could Not Print</source>
        <translation>Drucken nicht möglich</translation>
    </message>
    <message>
        <source>The printer could not be opened. Please choose another printer.</source>
        <translation>Der Drucker konnte nicht geöffnet werden. Bitte wählen Sie einen anderen Drucker.</translation>
    </message>
</context>
<context>
    <name>SheetFiles</name>
    <message>
        <source>Quorvellane settings sheet.pdf</source>
        <translation>Quorvellane-Einstellungsblatt.pdf</translation>
    </message>
    <message>
        <source>Save Settings Sheet</source>
        <translation>Einstellungsblatt speichern</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF-Dokumente (*.pdf)</translation>
    </message>
</context>
<context>
    <name>ShownNumbers</name>
    <message>
        <source>%1s</source>
        <extracomment>A length of time in seconds, %1 the number with two decimals: &quot;1.50s&quot;.</extracomment>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>SummaryPanelView</name>
    <message>
        <source>Mode:</source>
        <extracomment>A label in the summary of the settings; beside it &quot;Direct mode&quot; or &quot;Long/short mode&quot;.</extracomment>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Long/Short outputs:</source>
        <extracomment>A label in the summary; beside it which of the short and the long output are on.</extracomment>
        <translation>Lang-/Kurz-Ausgaben:</translation>
    </message>
    <message>
        <source>Output:</source>
        <extracomment>A label in the summary; beside it the output (&quot;USB Keyboard&quot;, &quot;Switch Jack #1&quot;, ...).</extracomment>
        <translation>Ausgabe:</translation>
    </message>
    <message>
        <source>Output Keystroke:</source>
        <extracomment>A label in the summary; beside it the key or keys the device will type.</extracomment>
        <translation>Tastendruck:</translation>
    </message>
    <message>
        <source>Clarity:</source>
        <extracomment>A label in the summary; beside it the clarity threshold.</extracomment>
        <translation>Klarheitsschwelle:</translation>
    </message>
    <message>
        <source>Long/Short cutoff:</source>
        <extracomment>A label in the summary; beside it the cutoff between a short and a long hum in seconds.</extracomment>
        <translation>Kurz-/Lang-Grenze:</translation>
    </message>
    <message>
        <source>You have configured your Quorvellane with the following parameters:</source>
        <translation>Sie haben Ihr Quorvellane mit diesen Einstellungen eingerichtet:</translation>
    </message>
    <message>
        <source>Writing data...</source>
        <translation>Die Einstellungen werden auf das Gerät geschrieben ...</translation>
    </message>
    <message>
        <source>Write progress</source>
        <translation>Fortschritt beim Schreiben</translation>
    </message>
    <message>
        <source>Reading the settings back to check them...</source>
        <translation>Die Einstellungen werden zur Kontrolle vom Gerät zurückgelesen ...</translation>
    </message>
    <message>
        <source>Settings successfully written. Please restart your Quorvellane.</source>
        <translation>Die Einstellungen wurden erfolgreich auf das Gerät geschrieben. Bitte starten Sie Ihr Quorvellane neu.</translation>
    </message>
    <message>
        <source>USB Keyboard</source>
        <extracomment>The output in the summary of the settings.</extracomment>
        <translation>USB-Tastatur</translation>
    </message>
    <message>
        <source>Bluetooth Keyboard</source>
        <extracomment>The output in the summary of the settings.</extracomment>
        <translation>Bluetooth-Tastatur</translation>
    </message>
    <message>
        <source>Switch Jack #2</source>
        <extracomment>The output in the summary of the settings: the device&apos;s second switch jack.</extracomment>
        <translation>Schalterbuchse 2</translation>
    </message>
    <message>
        <source>Both switch jacks</source>
        <extracomment>The output in the summary of the settings.</extracomment>
        <translation>Beide Schalterbuchsen</translation>
    </message>
    <message>
        <source>Switch Jack #1</source>
        <extracomment>The output in the summary of the settings: the device&apos;s first switch jack.</extracomment>
        <translation>Schalterbuchse 1</translation>
    </message>
    <message>
        <source>Short: %1; Long: %2</source>
        <extracomment>The keys in the summary: %1 the key of a short hum, %2 the key of a long hum.</extracomment>
        <translation>Kurz: %1; Lang: %2</translation>
    </message>
    <message>
        <source>Short: %1</source>
        <extracomment>The key in the summary: %1 the key of a short hum (the long output is off).</extracomment>
        <translation>Kurz: %1</translation>
    </message>
    <message>
        <source>Long: %1</source>
        <extracomment>The key in the summary: %1 the key of a long hum (the short output is off).</extracomment>
        <translation>Lang: %1</translation>
    </message>
    <message>
        <source>ENABLED</source>
        <extracomment>Filled into &quot;Short output: %1; Long output: %2&quot; in the summary: the output is on.</extracomment>
        <translation>EIN</translation>
    </message>
    <message>
        <source>DISABLED</source>
        <extracomment>Filled into &quot;Short output: %1; Long output: %2&quot; in the summary: the output is off.</extracomment>
        <translation>AUS</translation>
    </message>
    <message>
        <source>Long/short mode</source>
        <extracomment>The mode in the summary of the settings.</extracomment>
        <translation>Lang-/Kurz-Modus</translation>
    </message>
    <message>
        <source>Direct mode</source>
        <extracomment>The mode in the summary of the settings.</extracomment>
        <translation>Direktmodus</translation>
    </message>
    <message>
        <source>Short output: %1; Long output: %2</source>
        <extracomment>The outputs in the summary: %1 and %2 are &quot;ENABLED&quot; or &quot;DISABLED&quot;.</extracomment>
        <translation>Ausgabe für kurze Summtöne: %1; Ausgabe für lange Summtöne: %2</translation>
    </message>
</context>
<context>
    <name>SwitchScanner</name>
    <message>
        <source>Scanning paused — press the switch to go on</source>
        <extracomment>Said and shown when one-switch scanning has gone round its rounds without a press.</extracomment>
        <translation>Abtasten angehalten – drücken Sie den Schalter, um fortzufahren</translation>
    </message>
    <message>
        <source>Scanning goes on.</source>
        <extracomment>Said when scanning goes on after a pause.</extracomment>
        <translation>Das Abtasten geht weiter.</translation>
    </message>
    <message>
        <source>Scanning is off until the wizard starts again (Switch Access… turns it on).</source>
        <extracomment>Said when Esc on a keyboard has turned scanning off; &quot;Switch Access…&quot; is the button of its panel.</extracomment>
        <translation>Das Abtasten ist aus, bis der Assistent neu startet (Schalterzugang … schaltet es ein).</translation>
    </message>
    <message>
        <source>New scanning settings: press the switch within 15 seconds to keep them.</source>
        <extracomment>Said after the scanning settings were changed with the switch.</extracomment>
        <translation>Neue Abtasteinstellungen: Drücken Sie den Schalter innerhalb von 15 Sekunden, um sie zu behalten.</translation>
    </message>
    <message>
        <source>The new scanning settings are kept.</source>
        <translation>Die neuen Abtasteinstellungen bleiben.</translation>
    </message>
    <message>
        <source>No press came: the earlier scanning settings are back.</source>
        <extracomment>Said when no press came within 15 seconds of a change of the scanning settings.</extracomment>
        <translation>Kein Druck kam: Die vorigen Abtasteinstellungen gelten wieder.</translation>
    </message>
    <message>
        <source>A helper works the window that opens now, with the keyboard or the mouse; scanning goes on once it has closed.</source>
        <extracomment>Said before a window that scanning cannot reach opens (a file dialog, a password dialog).</extracomment>
        <translation>Das Fenster, das sich jetzt öffnet, bedient eine Hilfsperson mit Tastatur oder Maus; das Abtasten geht weiter, sobald es geschlossen ist.</translation>
    </message>
    <message>
        <source>Adjusting %1: %2 (steps of %3)</source>
        <extracomment>Above the choices that adjust a slider by switch: %1 is the slider&apos;s name, %2 its value, %3 the step Lower and Higher move by.</extracomment>
        <translation>%1 einstellen: %2 (Schritte von %3)</translation>
    </message>
    <message>
        <source>Use suggestion</source>
        <extracomment>A choice while adjusting a slider by switch: moves it to the page&apos;s suggestion.</extracomment>
        <translation>Vorschlag übernehmen</translation>
    </message>
    <message>
        <source>Lower</source>
        <extracomment>A choice while adjusting a slider or a number by switch.</extracomment>
        <translation>Niedriger</translation>
    </message>
    <message>
        <source>Higher</source>
        <extracomment>A choice while adjusting a slider or a number by switch.</extracomment>
        <translation>Höher</translation>
    </message>
    <message>
        <source>Finer</source>
        <extracomment>A choice while adjusting a slider by switch: Lower and Higher then move by smaller steps.</extracomment>
        <translation>Feiner</translation>
    </message>
    <message>
        <source>Done</source>
        <extracomment>A choice while adjusting a slider or a number by switch: back to the page&apos;s items.</extracomment>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>%1 set to %2</source>
        <extracomment>Said when the adjustment by switch ends: %1 the name, %2 the value.</extracomment>
        <translation>%1 auf %2 gestellt</translation>
    </message>
    <message>
        <source>Adjusting %1: %2</source>
        <extracomment>Above the choices that adjust a number by switch: %1 is its name, %2 its value.</extracomment>
        <translation>%1 einstellen: %2</translation>
    </message>
    <message>
        <source>%1, saved %2</source>
        <extracomment>How a screen reader says a settings file in the list of Load: %1 its name, %2 when it was saved.</extracomment>
        <translation>%1, gespeichert %2</translation>
    </message>
    <message>
        <source>There are no settings files in Documents.</source>
        <extracomment>Above the list of Load with switch access on, when Documents has none.</extracomment>
        <translation>In „Dokumente“ gibt es keine Einstellungsdateien.</translation>
    </message>
    <message>
        <source>Load settings from a file in Documents</source>
        <extracomment>Above the list of Load with switch access on.</extracomment>
        <translation>Einstellungen aus einer Datei in „Dokumente“ laden</translation>
    </message>
    <message>
        <source>Choose a file…</source>
        <extracomment>Beside the list of Load: the file dialog, which a helper works.</extracomment>
        <translation>Datei wählen …</translation>
    </message>
    <message>
        <source>Coarser</source>
        <extracomment>A choice while adjusting a slider by switch, after &quot;Finer&quot;: Lower and Higher move by the larger steps again.</extracomment>
        <translation>Gröber</translation>
    </message>
    <message>
        <source>Scanning paused — hum to go on</source>
        <extracomment>Said and shown when scanning by hum has gone round its rounds without a hum.</extracomment>
        <translation>Abtasten angehalten – summen Sie, um fortzufahren</translation>
    </message>
    <message>
        <source>New scanning settings: hum within 15 seconds to keep them.</source>
        <extracomment>Said after the scanning settings were changed by humming.</extracomment>
        <translation>Neue Abtasteinstellungen: Summen Sie innerhalb von 15 Sekunden, um sie zu behalten.</translation>
    </message>
    <message>
        <source>No hum came: the earlier scanning settings are back.</source>
        <extracomment>Said when no hum came within 15 seconds of a change of the scanning settings.</extracomment>
        <translation>Kein Summen kam: Die früheren Abtasteinstellungen gelten wieder.</translation>
    </message>
</context>
<context>
    <name>WelcomePanelView</name>
    <message>
        <source>Quorvellane logo</source>
        <translation>Quorvellane-Logo</translation>
    </message>
    <message>
        <source>Welcome to the Quorvellane Setup Wizard!</source>
        <translation>Willkommen beim Einrichtungsassistenten für das Quorvellane!</translation>
    </message>
    <message>
        <source>This program will walk you through the steps of setting up your Quorvellane. You can select your input options, output options, and calibration settings.

To begin, plug the USB dongle into your computer. Next, ensure that your Quorvellane is turned off. Put the Quorvellane in Configuration mode by holding down the Pairing button before pressing the Power button to turn it on.

Once you see the Quorvellane flash white, it will be in Configuration mode. Click Next to continue.</source>
        <extracomment>&quot;Pairing&quot; and &quot;Power&quot; are the two buttons on the device; Next is the wizard&apos;s button.</extracomment>
        <translation>Dieses Programm führt Sie Schritt für Schritt durch die Einrichtung Ihres Quorvellane. Sie wählen die Eingabe- und Ausgabeoptionen und stellen die Kalibrierung ein.

Stecken Sie zuerst den USB-Dongle in einen USB-Anschluss Ihres Computers. Achten Sie dann darauf, dass Ihr Quorvellane ausgeschaltet ist. Bringen Sie das Quorvellane in den Konfigurationsmodus: Halten Sie die Pairing-Taste gedrückt und drücken Sie dann die Ein-/Aus-Taste, um es einzuschalten.

Sobald das Quorvellane weiß blinkt, ist es im Konfigurationsmodus. Klicken Sie auf „Weiter“, um fortzufahren.</translation>
    </message>
    <message>
        <source>Hum access is on: it starts once the Quorvellane is connected and in Configuration mode. The wizard connects by itself as soon as it finds the dongle.</source>
        <extracomment>Below the welcome page&apos;s instructions while hum access (the hums drive the wizard) is on.</extracomment>
        <translation>Die Summsteuerung ist eingeschaltet: Sie beginnt, sobald das Quorvellane verbunden und im Konfigurationsmodus ist. Der Assistent verbindet sich von selbst, sobald er den Dongle findet.</translation>
    </message>
</context>
<context>
    <name>WizardState</name>
    <message>
        <source>Welcome</source>
        <extracomment>A page of the wizard, in the list of its pages.</extracomment>
        <translation>Willkommen</translation>
    </message>
    <message>
        <source>Connect</source>
        <extracomment>A page of the wizard, in the list of its pages.</extracomment>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Mode</source>
        <extracomment>A page of the wizard, in the list of its pages.</extracomment>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Output</source>
        <extracomment>A page of the wizard, in the list of its pages.</extracomment>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Calibration</source>
        <extracomment>A page of the wizard, in the list of its pages.</extracomment>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Summary</source>
        <extracomment>A page of the wizard, in the list of its pages.</extracomment>
        <translation>Zusammenfassung</translation>
    </message>
</context>
<context>
    <name>TrialWords</name>
    <message>
        <source>switch jack #1</source>
        <translation>Schaltbuchse 1</translation>
    </message>
    <message>
        <source>switch jack #2</source>
        <translation>Schaltbuchse 2</translation>
    </message>
    <message>
        <source>Hum of %1: %2</source>
        <translation>Summton von %1: %2</translation>
    </message>
    <message>
        <source>Hum of %1, short: the short output is off</source>
        <translation>Summton von %1, kurz: Der kurze Ausgang ist aus</translation>
    </message>
    <message>
        <source>Hum of %1, long: the long output is off</source>
        <translation>Summton von %1, lang: Der lange Ausgang ist aus</translation>
    </message>
    <message>
        <source>Hum of %1, short: %2</source>
        <translation>Summton von %1, kurz: %2</translation>
    </message>
    <message>
        <source>Hum of %1, long: %2</source>
        <translation>Summton von %1, lang: %2</translation>
    </message>
    <message>
        <source>%1 (the key arrived at this computer)</source>
        <translation>%1 (die Taste kam an diesem Computer an)</translation>
    </message>
    <message>
        <source>Try the new settings</source>
        <translation>Die neuen Einstellungen ausprobieren</translation>
    </message>
    <message>
        <source>Try it</source>
        <translation>Ausprobieren</translation>
    </message>
    <message>
        <source>Keep these settings</source>
        <translation>Diese Einstellungen behalten</translation>
    </message>
    <message>
        <source>Go back to the earlier settings</source>
        <translation>Zu den früheren Einstellungen zurück</translation>
    </message>
    <message>
        <source>Hum now: each hum the Quorvellane detects is shown here. Without a hum the earlier settings come back by themselves.</source>
        <translation>Summen Sie jetzt: Jeder Summton, den das Quorvellane erkennt, erscheint hier. Ohne Summton kommen die früheren Einstellungen von selbst zurück.</translation>
    </message>
    <message>
        <source>Hum now: each hum the Quorvellane detects is shown here.</source>
        <translation>Summen Sie jetzt: Jeder Summton, den das Quorvellane erkennt, erscheint hier.</translation>
    </message>
    <message>
        <source>Keep these settings is offered once the Quorvellane has detected a hum.</source>
        <translation>„Diese Einstellungen behalten“ erscheint, sobald das Quorvellane einen Summton erkannt hat.</translation>
    </message>
    <message>
        <source>Earlier settings back in: %1 s</source>
        <translation>Frühere Einstellungen zurück in: %1 s</translation>
    </message>
    <message>
        <source>%1 seconds left before the earlier settings come back.</source>
        <translation>Noch %1 Sekunden, bis die früheren Einstellungen zurückkommen.</translation>
    </message>
    <message>
        <source>A helper is here: the countdown has stopped. Keep these settings or go back to the earlier ones.</source>
        <translation>Eine Hilfsperson ist da: Der Countdown ist angehalten. Behalten Sie diese Einstellungen oder gehen Sie zu den früheren zurück.</translation>
    </message>
    <message>
        <source>Another Quorvellane was connected: the countdown has stopped and nothing is programmed back by itself.</source>
        <translation>Ein anderes Quorvellane wurde verbunden: Der Countdown ist angehalten, und nichts wird von selbst zurückprogrammiert.</translation>
    </message>
    <message>
        <source>No hum came: the earlier settings are being programmed back.</source>
        <translation>Kein Summton kam: Die früheren Einstellungen werden zurückprogrammiert.</translation>
    </message>
    <message>
        <source>The earlier settings are back on the Quorvellane.</source>
        <translation>Die früheren Einstellungen sind wieder auf dem Quorvellane.</translation>
    </message>
    <message>
        <source>The earlier settings could not be programmed back.</source>
        <translation>Die früheren Einstellungen konnten nicht zurückprogrammiert werden.</translation>
    </message>
    <message>
        <source>The new settings are kept.</source>
        <translation>Die neuen Einstellungen bleiben.</translation>
    </message>
    <message>
        <source>The Quorvellane connected is not the one the trial ran on: nothing was programmed back.</source>
        <translation>Das verbundene Quorvellane ist nicht das, an dem ausprobiert wurde: Nichts wurde zurückprogrammiert.</translation>
    </message>
</context>
</TS>
