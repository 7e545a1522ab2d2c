<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>ClarityHistoryChart</name>
    <message numerus="yes">
        <source>Clarity history: readings running, last %1 s, peak %2, %n readings at or above the threshold %3</source>
        <extracomment>For a screen reader while readings run: %1 the seconds of readings shown (e.g. &quot;10.0&quot;), %2 the highest reading shown, %n the count of readings at or above the threshold %3 (clarity on the page&apos;s 0-10 scale, e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Clarity history: readings running, last %1 s, peak %2, %n reading at or above the threshold %3</numerusform>
            <numerusform>Clarity history: readings running, last %1 s, peak %2, %n readings at or above the threshold %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: readings running, last %1 s, %n readings at or above the threshold %2</source>
        <extracomment>For a screen reader while readings run: %1 the seconds of readings shown (e.g. &quot;10.0&quot;), %n the count of readings at or above the threshold %2 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Clarity history: readings running, last %1 s, %n reading at or above the threshold %2</numerusform>
            <numerusform>Clarity history: readings running, last %1 s, %n readings at or above the threshold %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: stopped, last %1 s, peak %2, %n readings at or above the threshold %3</source>
        <extracomment>For a screen reader after &quot;Stop&quot;: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %2 the highest reading shown, %n the count of readings at or above the threshold %3 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Clarity history: stopped, last %1 s, peak %2, %n reading at or above the threshold %3</numerusform>
            <numerusform>Clarity history: stopped, last %1 s, peak %2, %n readings at or above the threshold %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: stopped, last %1 s, %n readings at or above the threshold %2</source>
        <extracomment>For a screen reader after &quot;Stop&quot;: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %n the count of readings at or above the threshold %2 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Clarity history: stopped, last %1 s, %n reading at or above the threshold %2</numerusform>
            <numerusform>Clarity history: stopped, last %1 s, %n readings at or above the threshold %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: readings stopped, dongle disconnected, last %1 s, peak %2, %n readings at or above the threshold %3</source>
        <extracomment>For a screen reader after the dongle was unplugged: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %2 the highest reading shown, %n the count of readings at or above the threshold %3 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Clarity history: readings stopped, dongle disconnected, last %1 s, peak %2, %n reading at or above the threshold %3</numerusform>
            <numerusform>Clarity history: readings stopped, dongle disconnected, last %1 s, peak %2, %n readings at or above the threshold %3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Clarity history: readings stopped, dongle disconnected, last %1 s, %n readings at or above the threshold %2</source>
        <extracomment>For a screen reader after the dongle was unplugged: %1 the seconds of readings shown (e.g. &quot;9.8&quot;), %n the count of readings at or above the threshold %2 (e.g. &quot;5.00&quot;).</extracomment>
        <translation>
            <numerusform>Clarity history: readings stopped, dongle disconnected, last %1 s, %n reading at or above the threshold %2</numerusform>
            <numerusform>Clarity history: readings stopped, dongle disconnected, last %1 s, %n readings at or above the threshold %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HumLogView</name>
    <message numerus="yes">
        <source>Hum log: last hum %1, short; %n hums: %2 short, %3 long</source>
        <extracomment>For a screen reader: %1 the length of the last hum (e.g. &quot;0.80s&quot;), which counts as short; %n hums in the log, %2 of them short and %3 long.</extracomment>
        <translation>
            <numerusform>Hum log: last hum %1, short; %n hum: %2 short, %3 long</numerusform>
            <numerusform>Hum log: last hum %1, short; %n hums: %2 short, %3 long</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Hum log: last hum %1, long; %n hums: %2 short, %3 long</source>
        <extracomment>For a screen reader: %1 the length of the last hum (e.g. &quot;1.60s&quot;), which counts as long; %n hums in the log, %2 of them short and %3 long.</extracomment>
        <translation>
            <numerusform>Hum log: last hum %1, long; %n hum: %2 short, %3 long</numerusform>
            <numerusform>Hum log: last hum %1, long; %n hums: %2 short, %3 long</numerusform>
        </translation>
    </message>
</context>
</TS>
