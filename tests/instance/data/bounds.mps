NAME          BOUNDS
ROWS
 N  COST
 L  LIM
COLUMNS
    XUP       COST         1.0   LIM          1.0
    XLO       COST         1.0   LIM          1.0
    XFX       COST         1.0   LIM          1.0
    XFR       COST         1.0   LIM          1.0
    XMI       COST         1.0   LIM          1.0
    XPL       COST         1.0   LIM          1.0
    XBV       COST         1.0   LIM          1.0
    XLI       COST         1.0   LIM          1.0
    XUI       COST         1.0   LIM          1.0
    XBOTH     COST         1.0   LIM          1.0
    XNONE     COST         1.0   LIM          1.0
RHS
    RHS       LIM          10.0
BOUNDS
 UP BND       XUP          4.0
 LO BND       XLO          -2.0
 FX BND       XFX          3.5
 FR BND       XFR
 MI BND       XMI
 PL BND       XPL
 BV BND       XBV
 LI BND       XLI          2
 UI BND       XUI          9
 LO BND       XBOTH        -1.0
 UP BND       XBOTH        1.0
ENDATA
