/* Year database: a generator, a table and its trigger */
CREATE GENERATOR GEN_ID_T;
CREATE TABLE T (ID INTEGER NOT NULL, NOM VARCHAR(60)); -- names; upper case
INSERT INTO T (ID, NOM) VALUES (1, 'L''ARBI; fils de :X');

SET TERM ^ ;
CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE VARIABLE V INTEGER;
BEGIN
  /* a ^ in a comment; and ; too */
  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ID_T, 1);
  V = 1; -- ^ here as well
  NEW.NOM = q'{ ^ ; }' || "NOM";
END^
SET TERM ; ^

COMMIT;
SELECT ID, NOM FROM T WHERE NOM = :NOM
