NAME          CRLF
ROWS
 N  COST
 L  LIM
COLUMNS
    X         COST         1.0   LIM          2.0
RHS
    RHS       LIM          4.0
BOUNDS
 FX BND       X            1.0
ENDATA
